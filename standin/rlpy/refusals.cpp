/*
 * Keeps a process-wide table of calls to refuse, which refuse_if_asked looks up by name and counts
 * down as it throws.
 */
#include "refusals.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>

namespace orvinta::standin {
namespace {

struct Refusal {
  std::string message;
  int times;  // negative: every call
};

std::map<std::string, Refusal, std::less<>>& refusals() {
  static auto* table = new std::map<std::string, Refusal, std::less<>>;
  return *table;
}

}  // namespace

void refuse_call(const std::string& call, const std::string& message, int times) {
  if (times == 0) {
    refusals().erase(call);
    return;
  }
  refusals()[call] = {message, times};
}

void clear_refusals() {
  refusals().clear();
}

void refuse_if_asked(const char* call) {
  auto& table = refusals();
  if (table.empty()) return;
  const auto found = table.find(std::string_view(call));
  if (found == table.end()) return;
  // Copied first, because the erase below destroys the entry that holds it.
  const std::string message = found->second.message;
  // With times 2, the first call leaves 1, the second removes the entry and still throws, and the
  // third passes.
  if (found->second.times > 0 && --found->second.times == 0) table.erase(found);
  throw std::runtime_error(message);  // RuntimeError, as the host raises it
}

}  // namespace orvinta::standin
