#pragma once
// Posted on the event bus whenever what the views show from the context may
// have changed: a new context, or a failed image that the lists now leave out.
struct EventAppContextChanged {};
