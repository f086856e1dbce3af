#pragma once
// Owns a QObject that a coroutine awaits. The coroutine resumes inside the
// object's own signal (a reply's finished, a timer's timeout), so deleting it on
// the way out would free it while Qt is still emitting: it goes at the next
// loop turn instead.
#include <QObject>
#include <memory>

struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

template <class T> using LaterOwner = std::unique_ptr<T, DeleteLater>;
