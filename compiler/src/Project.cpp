/*
 * Keeps a project's modules twice, in a registration-ordered list that compileAll walks and a
 * number-keyed map used for lookups, and declares each one as a KIND_MODULE symbol under the
 * program's root scope so later modules and the editor services can reach it. Each compile first
 * opens the message target, a caller's buffer or an error file, whichever was set last. It then
 * lexes each module's source, enters the module's scope node and hands the tokens to the parser.
 * Any message stops the program from building. buildAll brackets compileAll with beginBuild and
 * calls finishBuild only when no message came. The identifier services lex a dotted name and walk
 * the scope tree from the scope at a given line.
 */
#include "Project.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CompilerTexts.h"
#include "Lexer.h"
#include "Token.h"

namespace vexa::vx2 {
namespace {

// Reads a whole file; false when it cannot be opened or read.
bool readFile(const std::string& path, std::string& out) {
  // Binary mode passes the bytes on unchanged.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  out.clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.append(chunk, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

}  // namespace

const KeywordTable& sharedKeywordTable() {
  // Function-local static: built once on first use, with initialisation that C++ makes
  // thread-safe.
  static const KeywordTable table;
  return table;
}

void copyTextCut(const std::string& text, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return;
  // Example: "abcdef" with size 4 gives n = 3 and the buffer "abc\0". The size-0 return above
  // keeps size - 1 from wrapping round.
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

Project::Project(std::string name) : name_(std::move(name)) {}

Project::~Project() = default;

bool Project::isValidModuleName(const std::string& name) const {
  return isValidIdentifierText(keywords_, name);
}

int Project::addModule(const std::string& name, const std::string& sourceFile,
                       const char* sourceText) {
  // Compares with the modules already registered; a module without a scope node is not compared.
  for (const auto& m : modules_)
    if (m->node && m->node->name == name) return DUPLICATE_NAME;
  if (!isValidModuleName(name)) return INVALID_NAME;
  // A text-mode module gets "?" as its file, the marker compileSource reads as no file.
  auto module = std::make_shared<Module>(nextModuleNumber_,
                                         sourceText ? std::string("?") : sourceFile, sourceText);
  program_.resetScopes();
  // On failure nextModuleNumber_ is not yet advanced, so the number is not used up and the new
  // module is dropped.
  if (!program_.declare(1, name, module, KIND_MODULE, false)) return DUPLICATE_NAME;
  // Numbers only grow until removeAll, so a removed module's number is not handed out again here.
  ++nextModuleNumber_;
  modules_.push_back(module);
  byNumber_[module->number] = module;
  return module->number;
}

bool Project::replaceModuleSource(int number, const char* source, bool fileMode) {
  // Unknown numbers give false. A null file source becomes "?", the same no-file marker addModule
  // uses.
  Module* m = module(number);
  if (!m) return false;
  if (fileMode)
    m->setFileSource(source ? source : "?");
  else
    m->setTextSource(source);
  return true;
}

void Project::removeAll() {
  program_.resetScopes();
  // Dropping the root's children removes every module scope and its declarations before the lists
  // go; numbering restarts at 1.
  program_.root()->removeChildren();
  modules_.clear();
  byNumber_.clear();
  nextModuleNumber_ = 1;
}

bool Project::removeModule(int number) {
  auto it = byNumber_.find(number);
  if (it == byNumber_.end()) return false;
  // This copy keeps the module alive after it leaves both containers, because its node name is
  // still read below.
  std::shared_ptr<Module> m = it->second;
  byNumber_.erase(it);
  std::erase(modules_, m);
  program_.resetScopes();
  // Taking the scope off the root means later compiles can no longer resolve names in the removed
  // module.
  if (m->node) program_.root()->removeChild(m->node->name);
  return true;
}

Module* Project::module(int number) const {
  auto it = byNumber_.find(number);
  return it == byNumber_.end() ? nullptr : it->second.get();
}

void Project::setMessageBuffer(char* buffer, uint32_t size) {
  messageBuffer_ = buffer;
  messageBufferSize_ = size;
  errorFileName_.clear();
}

void Project::setErrorFileName(std::string name) {
  errorFileName_ = std::move(name);
  messageBuffer_ = nullptr;
  messageBufferSize_ = 0;
}

// A buffer set by setMessageBuffer wins; false when neither target is set.
bool Project::openMessages() {
  messages_.reset();
  if (messageBuffer_)
    messages_ = std::make_unique<MessageStream>(messageBuffer_, messageBufferSize_);
  else if (!errorFileName_.empty())
    messages_ = std::make_unique<MessageStream>(errorFileName_);
  else
    return false;
  return messages_->good();
}

std::string Project::messageName(const Module& module) const {
  // Text-mode modules are named by their module name, file-mode modules by displayPath, or by
  // sourceFile when that is empty.
  if (module.textMode()) return module.node ? module.node->name : std::string();
  return module.displayPath.empty() ? module.sourceFile : module.displayPath;
}

// Clears what the last compile of this module left behind, tokens, line infos, scope marks and
// child scopes, so a recompile replaces its declarations. Returns the number of messages.
int Project::compileSource(Module& module) {
  module.tokens.clear();
  module.lineInfos.clear();
  module.scopeMarks.clear();
  program_.resetScopes();
  if (module.node) module.node->removeChildren();

  std::string fileText;
  std::string_view source;
  if (module.textMode()) {
    if (module.sourceText) source = module.sourceText;
  } else if (module.sourceFile != "?") {
    if (!readFile(module.sourceFile, fileText)) {
      // A missing module is an error, never an empty module that compiles.
      messages_->write(
          composeMessageLine(messageName(module), 1, compilerText(TEXT_CANNOT_OPEN_FILE)));
      messages_->flush();
      module.lineInfos.assign(1, 0x80);
      // Counts as one message; the stopped build later fails in finishBuild.
      program_.stopBuilding();
      return 1;
    }
    source = fileText;
  }
  Lexer(keywords_).scan(source, module.tokens);
  // The parser starts inside the module's node, so its declarations land under it.
  program_.enterScope(module.node);
  int count =
      parser_.compile(program_, module, messages_.get(), module.tokens, messageName(module));
  program_.resetScopes();
  // Only line infos and scope marks stay for the editor services; the tokens are not needed after
  // parsing.
  module.tokens.clear();
  if (count > 0) program_.stopBuilding();
  return count;
}

// An unknown number returns 0 without opening the message target; -1 when the target cannot be
// opened.
int Project::compileModule(int number) {
  Module* m = module(number);
  if (!m) return 0;
  if (!openMessages()) return -1;
  int count = compileSource(*m);
  // The NUL ends the message text for a caller reading the buffer.
  messages_->writeNul();
  messages_->flush();
  return count;
}

int Project::compileAll() {
  if (!openMessages()) return -1;
  int sum = 0;
  // A copy: the list stays as it is while compiling.
  auto modules = modules_;
  for (const auto& m : modules) sum += compileSource(*m);
  messages_->writeNul();
  messages_->flush();
  return sum;
}

int Project::buildAll() {
  beginBuild();
  int sum = compileAll();
  // finishBuild runs only when no module produced a message.
  if (sum == 0) finishBuild();
  return sum;
}

bool Project::finishBuild() {
  if (!openMessages()) return false;
  return program_.finish(*messages_);
}

// ---- identifier services ----

Scope* Project::findScope(const std::string& text, int moduleNumber, int line) const {
  Module* m = module(moduleNumber);
  if (!m || !m->node) return nullptr;
  // Example: "Lib.T" looks up Lib from the scope at the line, then T inside Lib. Empty text
  // returns that scope itself.
  TokenList tokens = TokenList::forName();
  Lexer(keywords_).scan(text, tokens);
  Scope* node = m->scopeAtLine(line);
  tokens.reset(0);
  if (tokens.type() == TOKEN_END) return node;
  for (;;) {
    // A non-identifier where a name must come, as after a trailing dot in "Lib.", makes the whole
    // lookup fail.
    if (tokens.type() != TOKEN_IDENTIFIER) return nullptr;
    node = Scope::lookup(node, tokens.text());
    if (!node) return nullptr;
    tokens.advance();
    if (tokens.type() != TOKEN_DOT) break;
    tokens.advance();
  }
  return node;
}

bool Project::identDefPos(const std::string& text, int& moduleNumber, int& line) const {
  Scope* node = findScope(text, moduleNumber, line);
  if (!node || !node->symbol) return false;
  Scope* top = node;
  while (top->parent && top->parent->parent) top = top->parent;
  auto* module = dynamic_cast<Module*>(top->symbol.get());
  if (!module) return false;
  moduleNumber = module->number;
  line = node->symbol->line;
  return true;
}

bool Project::identCompletions(const std::string& text, int moduleNumber, int line,
                               std::string& out) const {
  Scope* node = findScope(text, moduleNumber, line);
  if (!node) return false;
  out.clear();
  for (const auto& child : node->children()) {
    // Children without a symbol, or hidden from completions, are skipped. Each other child gives
    // one line "name (kind)", and kinds not listed get no suffix.
    if (!child->symbol || child->symbol->hiddenFromCompletions()) continue;
    out += child->name;
    switch (child->symbol->kind) {
      case KIND_MODULE: out += " (module)"; break;
      case KIND_TYPE: out += " (type)"; break;
      case KIND_FUNCTION: out += " (function)"; break;
      case KIND_THREAD: out += " (thread)"; break;
      case KIND_VARIABLE: out += " (variable)"; break;
      case KIND_CONSTANT:
      case KIND_ARRAY_CONSTANT:
      case KIND_STRING_CONSTANT:
      case KIND_STRING_ARRAY_CONSTANT: out += " (constant)"; break;
      default: break;
    }
    out += "\n";
  }
  return true;
}

std::string Project::identFullName(const std::string& text, int moduleNumber, int line) const {
  Scope* node = findScope(text, moduleNumber, line);
  return node ? node->fullName() : std::string();
}

bool Project::writeOutputFile(const std::string& baseName, bool withDebugFile) {
  std::string failed;
  if (program_.writeOutputFiles(baseName, withDebugFile, &failed)) return true;
  // errno is saved around addLine so the caller still sees the errno of the failed write.
  if (messages_ && messages_->toFile()) {
    const int error = errno;
    messages_->addLine("cannot write " + failed);
    errno = error;
  }
  return false;
}

bool Project::closeMessages() {
  // Without a stream there is nothing to lose, which counts as written.
  const bool written = !messages_ || messages_->close();
  messages_.reset();
  return written;
}

}  // namespace vexa::vx2
