#include "CommandLineDriver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "Project.h"

namespace vexa::v2comp {

std::string baseName(const std::string& path) {
  size_t start = path.find_last_of(":/\\");
  std::string name = start == std::string::npos ? path : path.substr(start + 1);
  size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

namespace {

std::string registeredPath(const vexa::vx2::Project& project, const std::string& name) {
  for (const auto& module : project.modules())
    if (module->node && module->node->name == name) return module->sourceFile;
  return {};
}

// Two paths of one file; for a file that does not exist, the same path once normalised.
bool sameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal() ||
         fs::equivalent(a, b, error);
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out) {
  out << "\nV2 compiler for Vexa II - version 1.0 (2000/11/14)" << std::endl;
  if (argc < 2) {
    out << "use: v2comp <projectfile>" << std::endl;
    return EXIT_USAGE;
  }
  const std::string projectFile = argv[1];
  std::error_code error;
  std::ifstream in;
  if (!std::filesystem::is_directory(projectFile, error)) in.open(projectFile, std::ios::binary);
  if (!in.is_open()) {
    out << "cannot open project file" << std::endl;
    return EXIT_NO_PROJECT_FILE;
  }
  const std::string base = baseName(projectFile);
  vexa::vx2::Project project(base);
  project.setErrorFileName(base + ".err");

  std::string line;
  bool firstLine = true;
  while (std::getline(in, line)) {
    // Project files written on Windows may start with a UTF-8 byte-order mark and end their
    // lines in CR LF.
    if (std::exchange(firstLine, false) && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::string name = baseName(line);
    if (!project.isValidModuleName(name)) {
      out << "invalid module name : " << name << std::endl;
      return EXIT_INVALID_MODULE_NAME;
    }
    std::string path = line;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Messages show the path as written.
    int number = project.addModule(name, path, nullptr);
    if (number > 0 && path != line) project.module(number)->displayPath = line;
    // A name listed twice is dropped, and named unless both lines mean the same file.
    if (number == vexa::vx2::Project::DUPLICATE_NAME &&
        !sameFile(registeredPath(project, name), path))
      out << "module " << name << " listed twice: " << line << " ignored" << std::endl;
  }

  // A .err that cannot be written whole is removed, with what it held.
  auto messagesLost = [&] {
    out << "cannot write " << base << ".err, its messages are lost" << std::endl;
    return EXIT_CANNOT_WRITE;
  };
  project.beginBuild();
  int errors = project.compileAll();
  if (errors < 0) return messagesLost();
  if (errors > 0) {
    out << errors << " error(s) found, please refere to the *.err file for detail information"
        << std::endl;
    return project.closeMessages() ? EXIT_DONE : messagesLost();
  }
  // The finish writes the .err anew; a failed .vmc adds its line there.
  project.finishBuild();
  const bool outputWritten = project.writeOutputFile(base, false);
  const bool messagesWritten = project.closeMessages();
  if (!outputWritten) out << "cannot write " << base << ".vmc" << std::endl;
  if (!messagesWritten) return messagesLost();
  return outputWritten ? EXIT_DONE : EXIT_CANNOT_WRITE;
}

}  // namespace vexa::v2comp
