#pragma once
// Any failure object the request runner hands to handlers: a caught
// exception with its text form, run-time type name and stack trace (when it
// carries one), or a plain value such as "Was Skip".
#include <QString>
#include <exception>
#include <optional>

struct AnyError {
    std::exception_ptr exception; // null for a plain value
    QString text;
    QString typeName;
    QString stackTrace;           // empty when the error carries none
    std::optional<int> statusCode; // set for an API failure offered to the unhandled handlers

    static AnyError of(std::exception_ptr error);
    static AnyError current() { return of(std::current_exception()); }
    static AnyError value(const QString &text);

    bool isValue() const { return !exception; }
    bool hasStackTrace() const { return !stackTrace.isEmpty(); }
    QString toString() const { return text; }
    [[noreturn]] void rethrow() const;

    // The error as E when it is one, otherwise null; valid while this object lives.
    template <class E> const E *as() const
    {
        if (!exception)
            return nullptr;
        try {
            std::rethrow_exception(exception);
        } catch (const E &e) {
            return &e;
        } catch (...) {
        }
        return nullptr;
    }
};
