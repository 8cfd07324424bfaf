// Host calls a test asks the stand-in to refuse, the way a host refuses a
// call it cannot carry out: the call raises RuntimeError and changes nothing.
#pragma once

#include <string>

namespace orvinta::standin {

// The next `times` calls of `call` ("Class.Method", as the journal names it)
// raise RuntimeError(message); a negative count refuses every one.
void refuse_call(const std::string& call, const std::string& message, int times);
void clear_refusals();

// Raises for a call that is to be refused; one lookup while any is set.
void refuse_if_asked(const char* call);

}  // namespace orvinta::standin
