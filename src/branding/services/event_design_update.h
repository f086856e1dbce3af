#pragma once
// Posted after a debug change of preset or theme and after the debug screen
// loads a configuration: views rebuild, the assets service reloads.
struct EventDesignUpdate {};
