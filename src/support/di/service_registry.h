#pragma once
// Process-wide map from a service type to how an instance of it is obtained.
#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

#include <boost/core/demangle.hpp>


class ServiceNotRegistered : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class T> std::string typeName() { return boost::core::demangle(typeid(T).name()); }

class ServiceRegistry {
public:
    template <class T> void registerSingleton(std::shared_ptr<T> instance)
    {
        Entry e;
        e.instance = std::move(instance);
        put<T>(std::move(e));
    }

    template <class T> void registerLazySingleton(std::function<std::shared_ptr<T>()> factory)
    {
        Entry e;
        e.lazy = [factory = std::move(factory)]() -> std::any { return factory(); };
        put<T>(std::move(e));
    }

    template <class T> void registerFactory(std::function<std::shared_ptr<T>()> factory)
    {
        Entry e;
        e.factory = [factory = std::move(factory)]() -> std::any { return factory(); };
        put<T>(std::move(e));
    }

    template <class T, class P1, class P2>
    void registerFactoryParam(std::function<std::shared_ptr<T>(P1, P2)> factory)
    {
        Entry e;
        e.paramFactory = std::function<std::shared_ptr<T>(P1, P2)>(std::move(factory));
        put<T>(std::move(e));
    }

    template <class T> std::shared_ptr<T> get()
    {
        Entry &e = find<T>();
        if (e.factory)
            return std::any_cast<std::shared_ptr<T>>(e.factory());
        if (!e.instance.has_value()) {
            if (!e.lazy)
                throw ServiceNotRegistered("Service " + typeName<T>() + " is registered with parameters; call get with them");
            // Keep the factory until it succeeded so a throwing constructor can be retried.
            e.instance = e.lazy();
        }
        return std::any_cast<std::shared_ptr<T>>(e.instance);
    }

    template <class T, class P1, class P2> std::shared_ptr<T> get(P1 p1, P2 p2)
    {
        Entry &e = find<T>();
        auto *fn = std::any_cast<std::function<std::shared_ptr<T>(P1, P2)>>(&e.paramFactory);
        if (!fn)
            throw ServiceNotRegistered("Service " + typeName<T>() + " has no factory taking these parameters");
        return (*fn)(std::move(p1), std::move(p2));
    }

    template <class T> bool isRegistered() const { return _entries.count(std::type_index(typeid(T))) != 0; }

    template <class T> void unregister() { _entries.erase(std::type_index(typeid(T))); }

    // Services are QObjects that must go before the application object does.
    void clear() { _entries.clear(); }

    // The registry in force for the process; tests swap in a fresh one (ScopedRegistry).
    static ServiceRegistry &instance();
    static ServiceRegistry *setInstance(ServiceRegistry *registry);

private:
    struct Entry {
        std::any instance;
        std::function<std::any()> lazy;
        std::function<std::any()> factory;
        std::any paramFactory;
    };

    template <class T> void put(Entry e) { _entries[std::type_index(typeid(T))] = std::move(e); }

    template <class T> Entry &find()
    {
        auto it = _entries.find(std::type_index(typeid(T)));
        if (it == _entries.end())
            throw ServiceNotRegistered("Service " + typeName<T>() + " is not registered; register it in the start-up before use");
        return it->second;
    }

    std::unordered_map<std::type_index, Entry> _entries;
};

inline ServiceRegistry &registry() { return ServiceRegistry::instance(); }

// Shortcut for singletons and lazy singletons, which live as long as the registry.
template <class T> T &service() { return *ServiceRegistry::instance().get<T>(); }

// Installs a fresh registry for its own lifetime and restores the previous one.
class ScopedRegistry {
public:
    ScopedRegistry() : _previous(ServiceRegistry::setInstance(&_registry)) {}
    ~ScopedRegistry() { ServiceRegistry::setInstance(_previous); }
    ScopedRegistry(const ScopedRegistry &) = delete;
    ScopedRegistry &operator=(const ScopedRegistry &) = delete;
    ServiceRegistry &operator*() { return _registry; }
    ServiceRegistry *operator->() { return &_registry; }

private:
    ServiceRegistry _registry;
    ServiceRegistry *_previous;
};

