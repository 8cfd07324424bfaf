#include "journal.h"

#include <utility>

namespace orvinta::standin {

namespace {

struct Journal {
  std::vector<JournalEntry> entries;
  bool enabled = false;
};

// Never destroyed: the entries hold Python objects, and static destruction
// runs after the interpreter is gone.
Journal& the_journal() {
  static Journal* journal = new Journal;
  return *journal;
}

}  // namespace

const std::vector<JournalEntry>& journal() {
  return the_journal().entries;
}

void clear_journal() {
  the_journal().entries.clear();
}

void set_journal_enabled(bool enabled) {
  the_journal().enabled = enabled;
}

bool journal_enabled() {
  return the_journal().enabled;
}

void journal_append(const char* call, pybind11::tuple args) {
  Journal& j = the_journal();
  if (!j.enabled) return;
  if (j.entries.size() >= kJournalCapacity) {
    // Dropping a block at once keeps appends amortised O(1) on a vector.
    j.entries.erase(j.entries.begin(), j.entries.begin() + kJournalCapacity / 8);
  }
  j.entries.push_back({call, std::move(args)});
}

}  // namespace orvinta::standin
