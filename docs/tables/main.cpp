// orvinta-protocol-tables: prints the generated sections of the protocol
// document and the example server's T-pose, or with --update SOURCE_DIR
// writes them into those files between their markers.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "protocol_tables.h"

namespace {

using orvinta::docs::GeneratedSection;

bool update(const std::filesystem::path& file, const GeneratedSection& section) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << file << "\n";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Must come before the file is opened for writing, which empties it: when the markers are
  // missing this throws, and the file keeps its old text.
  const std::string updated = orvinta::docs::with_section_text(text.str(), section);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << updated;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string option = argc > 1 ? argv[1] : "";
  if (option == "--update" && argc == 3) {
    try {
      // Sections are handled one at a time, and each update reads its file afresh, so the three
      // sections of docs/protocol.md build on one another's result. The first failure ends the run
      // with exit code 2; sections written before it stay written.
      for (const auto& section : orvinta::docs::kGeneratedSections)
        if (!update(std::filesystem::path(argv[2]) / section.file, section)) return 2;
      return 0;
    } catch (const std::exception& error) {
      std::cerr << error.what() << "\n";
      return 2;
    }
  }
  if (argc != 1) {
    std::cerr << "usage: orvinta-protocol-tables [--update SOURCE_DIR]\n";
    return 2;
  }
  for (const auto& section : orvinta::docs::kGeneratedSections)
    std::cout << section.file << ", " << section.name << ":\n\n" << section.text() << "\n";
  return 0;
}
