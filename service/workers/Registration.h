#pragma once

namespace kmr::service {

// Binds each worker name of the request table to its class, in the service's factory. A step of start-up.
void RegisterWorkers();

}  // namespace kmr::service
