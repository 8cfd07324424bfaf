// A host call the host refused (it raised): the panel says what was refused,
// and the error goes on to the caller as any failure does.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "host/host_object.h"

namespace orvinta::capture {

// Logs "The host refused <what>: <the first line of the host's error>".
void log_refusal(const char* what, const std::exception& error);

// What stopped an operation, in the panel's words: "the host refused
// <call>: <the first line of the host's error>" for a call the host refused,
// else the first line of the error.
std::string failure_reason(const std::exception& error);

// Runs the host call `call`; a refusal is logged in the panel, then rethrown.
// The caller changes its own state only after this returned.
template <class Call>
decltype(auto) refusable(const char* what, Call&& call) {
  try {
    return std::forward<Call>(call)();
  } catch (host::HostError& error) {
    log_refusal(what, error);
    throw;
  }
}

}  // namespace orvinta::capture
