#pragma once
// Runs asynchronous sections one at a time, in arrival order.
#include <cstddef>
#include <vector>

#include "support/async/async_completer.h"

class AsyncSerialQueue {
public:
    // Waits until every earlier holder released; pair with release().
    AsyncCompleter<> acquire()
    {
        AsyncCompleter<> turn;
        if (!_busy) {
            _busy = true;
            turn.complete();
        } else {
            _waiting.push_back(turn);
        }
        return turn;
    }
    void release()
    {
        if (_waiting.empty()) {
            _busy = false;
            return;
        }
        AsyncCompleter<> next = _waiting.front();
        _waiting.erase(_waiting.begin());
        next.complete();
    }
    bool isBusy() const { return _busy; }
    size_t waitingCount() const { return _waiting.size(); }

private:
    bool _busy = false;
    std::vector<AsyncCompleter<>> _waiting;
};
