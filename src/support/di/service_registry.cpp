/*
 * Chooses the registry in force: the one last given to setInstance, or the process-wide one while
 * that pointer is null.
 */
#include "support/di/service_registry.h"


namespace {
ServiceRegistry &processRegistry()
{
    static ServiceRegistry registry;
    return registry;
}
ServiceRegistry *current = nullptr;
} // namespace

ServiceRegistry &ServiceRegistry::instance() { return current ? *current : processRegistry(); }

ServiceRegistry *ServiceRegistry::setInstance(ServiceRegistry *registry)
{
    ServiceRegistry *previous = current;
    current = registry;
    return previous;
}

