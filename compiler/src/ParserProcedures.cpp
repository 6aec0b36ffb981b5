// Threads, functions, calls and statements.
#include "CompilerTexts.h"
#include "Parser.h"
#include "Token.h"
#include "vexa/conversions.h"
#include "vexa/vm_contract.h"

namespace vexa::vx2 {

namespace {
// Restores the break and continue stacks when a loop is left, also by an error.
struct LoopLabels {
  // References to the parser's own break and continue stacks, so an instance must not outlive the
  // parser that owns them.
  std::vector<int32_t>& breaks;
  std::vector<int32_t>& continues;
  // Stack sizes taken before this loop's labels are pushed; the destructor truncates back to them,
  // which also drops any labels a nested loop left behind when an error unwound through it.
  size_t breakSize, continueSize;
  LoopLabels(std::vector<int32_t>& b, std::vector<int32_t>& c, int32_t breakLabel,
             int32_t continueLabel)
      : breaks(b), continues(c), breakSize(b.size()), continueSize(c.size()) {
    // The innermost loop's labels sit at back(), which is where break and continue statements read
    // them.
    breaks.push_back(breakLabel);
    continues.push_back(continueLabel);
  }
  // Runs on normal exit and during unwinding, so the stacks shrink even when braceList's catch is
  // never reached for this loop.
  ~LoopLabels() {
    breaks.resize(breakSize);
    continues.resize(continueSize);
  }
};

// The position identifier of the statement just marked (0 outside a build).
int32_t lastMarkedPosition(const Program& program) {
  // lastPosition() is the last index in the position list, so this is the identifier of the
  // statement most recently registered; outside a build no positions are tracked.
  return program.building() ? program.lastPosition() : 0;
}

// The end of while and do: back to the start while the condition on the stack is true.
void loopBackWhileTrue(IntermediateCodeSequence& code, int32_t startLabel, int32_t breakLabel) {
  // Compares the condition with 0 and jumps back on a false comparison. For example, a condition
  // of 5 gives 5 == 0, which is false, so control jumps to startLabel. A condition of 0 gives
  // true, so control falls through to breakLabel.
  code.pushInt(0);
  code.appendFolded(OP_EQUAL);
  code.appendWithOperand(OP_JUMP_IF_FALSE, startLabel);
  code.appendWithOperand(OP_LABEL, breakLabel);
}

// The numeric kind used for conversion; a negative result from numericKindOf, meaning the type is
// not numeric, falls back to NUM_INT.
int kindOf(const Type* type) {
  int kind = numericKindOf(type);
  return kind < 0 ? NUM_INT : kind;
}
}  // namespace

// Takes a project-unique label and places it at the current end of the active target, so later
// code can jump back to it; forward jumps use newLabel alone and place the label later.
int32_t Parser::placeNewLabel() {
  int32_t label = program_->newLabel();
  code().appendWithOperand(OP_LABEL, label);
  return label;
}

// Temp string numbering restarts for each procedure. scopeMarks records the line where the
// thread's scope begins and the line where the module scope resumes.
void Parser::threadDeclaration() {
  tempStrings_ = 0;
  declarationLine_ = line_;
  next(TOKEN_IDENTIFIER);
  std::string name = tokens_->text();
  // Only a thread named main gets the default time slice; every other thread is created with 0.
  auto thread = std::make_shared<Thread>(name == "main" ? vexa::vm::kDefaultSlice : 0);
  Scope* node = declare(name, thread, KIND_THREAD, true);
  program_->enterScope(node);
  module_->scopeMarks.emplace_back(line_, node);
  pushTarget(&thread->code);
  procedure_ = thread.get();
  // The body sits between this label and the jump after it, so control returns to the first
  // statement each time the body ends.
  int32_t top = placeNewLabel();
  next(0);
  block();
  code().appendWithOperand(OP_JUMP, top);
  // Records a fixed 96 plus the thread's frame size as the stack this thread needs.
  thread->code.addStackNeed(96 + thread->frameSize);
  program_->leaveScope();
  popTarget();
  procedure_ = nullptr;
  module_->scopeMarks.emplace_back(line_, module_->node);
}

// The order is fixed: declare the function, enter its scope, push its code target, then parse the
// parameters and the result type, so that parameters are declared inside the function's scope.
void Parser::functionDeclaration(bool isInline) {
  tempStrings_ = 0;
  declarationLine_ = line_;
  next(TOKEN_IDENTIFIER);
  std::string name = tokens_->text();
  auto function = std::make_shared<Function>(isInline);
  Scope* node = declare(name, function, KIND_FUNCTION, false);
  if (!isInline) {
    // Only non-inline functions get this global byte. It is declared under the function name plus
    // a suffix and then flagged hidden, and a capture statement with no operand uses it.
    auto cap = std::make_shared<Variable>(NumericType::builtin(NUM_BYTE), STORAGE_GLOBAL, false, 0,
                                          nullptr);
    declare(name + "_@cap", cap, KIND_VARIABLE, false);
    cap->flags |= Identified::FLAG_HIDDEN;
    function->cap = cap;
  }
  program_->enterScope(node);
  module_->scopeMarks.emplace_back(line_, node);
  pushTarget(&function->code);
  procedure_ = function.get();
  parameters(*function);
  next(0);
  // A result type is optional. It must be numeric, or the error is reported, and a byte result is
  // widened to int.
  if (token() == TOKEN_RETURNS) {
    next(0);
    TypePtr type = typeName();
    // Only numeric results travel on the VM stack.
    if (!isNumeric(type.get())) fail(compilerText(TEXT_TYPE_MISMATCH), Error::TYPE);
    if (numericKindOf(type.get()) == NUM_BYTE) type = NumericType::builtin(NUM_INT);
    function->returnType = type;
    next(0);
  }
  // Called only once every parameter has been added and the result type is known.
  function->layoutParameters();
  if (isInline) {
    inlineBody();
  } else {
    block();
    // A function with a result that reaches the end of its body still returns a value, namely 0,
    // so callers always find one.
    if (function->returnType) code().pushInt(0);
    code().appendSymbol(OP_RETURN, function);
  }
  // Parameter space is counted in addition to the frame and the fixed 96.
  function->code.addStackNeed(96 + function->frameSize + function->parameterSize);
  popTarget();
  program_->leaveScope();
  procedure_ = nullptr;
  // After leaveScope, currentScope() is the scope that encloses the function.
  module_->scopeMarks.emplace_back(line_, program_->currentScope());
}

// Scalar numeric parameters are passed by value, and a scalar byte is widened to int. Arrays and
// non-numeric types are passed through a Reference parameter, which is declared with a suffix on
// its name. A frame local under the plain name is bound to that reference, and user types also get
// their fields declared.
void Parser::parameters(Function& function) {
  next(TOKEN_LPAREN);
  // peekNext moves one token forward. On ")" the cursor stays there and the caller's next(0) steps
  // past it; any other token is handed back before the loop starts.
  if (peekNext() == TOKEN_RPAREN) return;
  back();
  // Each pass begins on "(" or ",", so next(0) lands on the parameter's type name.
  do {
    next(0);
    TypePtr type = typeName();
    declarationLine_ = line_;
    next(TOKEN_IDENTIFIER);
    std::string name = tokens_->text();
    bool isArray = false;
    if (peekNext() == TOKEN_LBRACKET) {
      // Only empty brackets are accepted: "[" must be followed directly by "]".
      next(TOKEN_RBRACKET);
      isArray = true;
    } else {
      back();
      // The widening applies only to scalars, so byte arrays keep byte elements.
      if (numericKindOf(type.get()) == NUM_BYTE) type = NumericType::builtin(NUM_INT);
    }
    if (!isNumeric(type.get()) || isArray) {
      auto reference = std::make_shared<Reference>(type, isArray);
      declare(name + "_@ref", reference, KIND_VARIABLE, false);
      function.addParameter(reference);
      auto variable = std::make_shared<Variable>(type, STORAGE_LOCAL, isArray, 0, reference);
      declare(name, variable, KIND_VARIABLE, false);
      function.allocateLocal(variable);
      if (type->category == CATEGORY_USER) declareFieldVariables(variable);
    } else {
      auto variable = std::make_shared<Variable>(type, STORAGE_LOCAL, false, 0, nullptr);
      declare(name, variable, KIND_VARIABLE, false);
      function.addParameter(variable);
    }
  } while (peekNext() == TOKEN_COMMA);
  expect(TOKEN_RPAREN);
}

// Each item in the braces is "inline" followed by a constant expression, which becomes one raw
// word. call() copies these words into the caller at every use.
void Parser::inlineBody() {
  braceList([this] {
    expect(TOKEN_INLINE);
    code().appendWithOperand(OP_WORD, vexa::vm::floatToInt32(constantExpression()));
  });
}

// Arguments are read in the order of the declared parameters. Their count must match exactly, and
// "(" and ")" are required even when the list is empty.
void Parser::arguments(Function& function) {
  // A variable passed by reference: its address, then the element or field it designates.
  auto referenceArgument = [&]() -> const Type* {
    expect(TOKEN_IDENTIFIER);
    Scope* node = qualifiedIdent();
    checkKind(node, KIND_ANY_DATA);
    auto data = std::static_pointer_cast<Data>(node->symbol);
    data->markUsed();
    code().appendSymbol(OP_ADDRESS, data);
    bool indirect = false;
    return designator(data.get(), indirect, false, false)->type();
  };
  next(TOKEN_LPAREN);
  for (size_t i = 0; i < function.parameters.size(); ++i) {
    if (i > 0) next(TOKEN_COMMA);
    // Steps onto the argument's first token, which the branches below inspect with token() or
    // expect().
    next(0);
    const Data& parameter = *function.parameters[i];
    const Type* type = parameter.type();
    if (isNumeric(type) && parameter.array) {
      const Type* argument = referenceArgument();
      // The declared types must match, with one exception: a string may be passed where a byte
      // array is expected.
      bool stringIntoBytes = numericKindOf(type) == NUM_BYTE && isStringType(argument);
      if (!stringIntoBytes) checkSameType(type, argument);
    } else if (isNumeric(type)) {
      expression();
      // Converts to the parameter's kind; this is never byte, because parameters() widens byte
      // scalars to int.
      code().appendWithOperand(OP_CONVERT, numericKindOf(type));
    } else if (type->category == CATEGORY_USER) {
      checkSameType(type, referenceArgument());
    } else if (parameter.array) {
      // A non-numeric array parameter takes a plain variable name of the same type, and only its
      // address is pushed, with no indexing.
      expect(TOKEN_IDENTIFIER);
      Scope* node = qualifiedIdent();
      checkKind(node, KIND_VARIABLE);
      auto data = std::static_pointer_cast<Data>(node->symbol);
      checkSameType(type, data->type());
      data->markUsed();
      code().appendSymbol(OP_ADDRESS, data);
    } else if (token() == TOKEN_STRING) {
      auto temp = nextTempString();
      code().appendSymbol(OP_ADDRESS, temp);
      code().appendWithOperand(OP_STR_CLEAR, 0);
      code().appendSymbol(OP_ADDRESS, temp);
      code().appendText(OP_STR_APPEND_TEXT, tokens_->text());
      code().appendSymbol(OP_ADDRESS, temp);
    } else {
      expect(TOKEN_IDENTIFIER);
      Scope* node = qualifiedIdent();
      checkKind(node, KIND_ANY_DATA);
      auto data = std::static_pointer_cast<Data>(node->symbol);
      checkSameType(type, data->type());
      data->markUsed();
      std::shared_ptr<Variable> temp;
      // A constant string is not passed by its own address. Its text is appended to a fresh temp,
      // and the temp's address becomes the argument.
      if (data->storage == STORAGE_CONSTANT) {
        temp = nextTempString();
        code().appendSymbol(OP_ADDRESS, temp);
        code().appendWithOperand(OP_STR_CLEAR, 0);
        code().appendSymbol(OP_ADDRESS, temp);
      }
      code().appendSymbol(OP_ADDRESS, data);
      if (data->array) {
        // Indexing happens only when "[" follows; otherwise the peeked token is handed back.
        if (peekNext() == TOKEN_LBRACKET)
          index(data.get());
        else
          back();
      }
      if (temp) {
        // The constant's symbol is given as the operand only when it is an array; otherwise the
        // operand is null.
        code().appendSymbol(OP_STR_APPEND_CONST, data->array ? SymbolPtr(data) : SymbolPtr());
        code().appendSymbol(OP_ADDRESS, temp);
      }
    }
  }
  next(TOKEN_RPAREN);
}

void Parser::call(Function& function, bool asStatement) {
  if (asStatement) markStatement();
  function.markUsed();
  arguments(function);
  auto self = std::static_pointer_cast<Function>(function.shared_from_this());
  // An inline function's words are copied into the current target. OP_CALL is still emitted for
  // every non-inline call and for any call made inside an expression.
  if (function.isInline) code().append(function.code, false);
  if (!asStatement || !function.isInline) code().appendSymbol(OP_CALL, self);
  // A statement call discards an unused result, so nothing is left on the stack.
  if (asStatement && function.returnType) code().appendSymbol(OP_DROP_RESULT, self);
  (procedure_ ? procedure_->code : code()).raiseCalleeNeed(function.code.stackNeed());
}

void Parser::block() {
  braceList([this] { statement(); });
}

// "{" items separated by ";" "}": an error inside an item skips to the next ";" or "}" and
// restores the parser state the item may have left behind.
void Parser::braceList(const std::function<void()>& item) {
  // Empty items (";") are skipped. After an item, the cursor is on its last token, so a ";" is
  // required unless that token is "}". For example, in "{ a = ; b = 1 }" an error in the first
  // item skips to the ";" and parsing resumes with b = 1.
  expect(TOKEN_LBRACE);
  for (;;) {
    next(0);
    if (token() == TOKEN_RBRACE) break;
    if (token() == TOKEN_SEMICOLON) continue;
    Scope* scope = program_->currentScope();
    size_t targets = targets_.size();
    size_t breaks = breakLabels_.size(), continues = continueLabels_.size();
    try {
      item();
      if (token() != TOKEN_RBRACE) next(TOKEN_SEMICOLON);
    } catch (const Error& error) {
      // ABORT passes through every enclosing list; any other error is handled here.
      if (error.code == Error::ABORT) throw;
      targets_.resize(targets);
      breakLabels_.resize(breaks);
      continueLabels_.resize(continues);
      constantExpression_ = false;
      skipTo([](int t) { return t == TOKEN_SEMICOLON || t == TOKEN_RBRACE; });
      // Steps off the stop token, so the loop's next(0) reads it again and treats it as a
      // separator or the closing brace.
      back();
      // Scopes the failed item entered are left, so later items are declared in the list's scope.
      program_->popScopesTo(scope);
    }
  }
}

void Parser::threadStatement(int op) {
  markStatement();
  next(0);
  // The thread name is optional. Without one, the operand symbol is null and the token is handed
  // back for the caller's ";" check.
  if (token() == TOKEN_IDENTIFIER) {
    Scope* node = qualifiedIdent();
    checkKind(node, KIND_THREAD);
    code().appendSymbol(op, node->symbol);
  } else {
    back();
    code().appendSymbol(op, nullptr);
  }
}

void Parser::captureStatement() {
  markStatement();
  next(0);
  std::shared_ptr<Variable> variable;
  // A bare "capture" uses the hidden byte of the current function, which exists only for
  // non-inline functions. Otherwise the operand must be a byte variable.
  if (token() == TOKEN_SEMICOLON) {
    Function* function = currentFunction(TOKEN_CAPTURE);
    if (!function->cap) unexpected(TOKEN_CAPTURE);
    variable = function->cap;
    back();
  } else {
    expect(TOKEN_IDENTIFIER);
    Scope* node = qualifiedIdent();
    checkKind(node, KIND_VARIABLE);
    variable = std::static_pointer_cast<Variable>(node->symbol);
    checkSameType(NumericType::builtin(NUM_BYTE).get(), variable->type());
  }
  variable->markUsed();
  code().appendSymbol(OP_ADDRESS, variable);
  code().appendWithOperand(OP_CAPTURE, 0);
}

// Entered with the cursor on the statement's first token and leaves it on the statement's last
// token; braceList and ifStatement rely on this when they look for ";".
void Parser::statement() {
  switch (token()) {
    case TOKEN_LBRACE: block(); return;
    // An empty statement hands the ";" back, so the caller reads it as the separator.
    case TOKEN_SEMICOLON: back(); return;
    case TOKEN_INLINE:
      markStatement();
      code().appendWithOperand(OP_WORD, vexa::vm::floatToInt32(constantExpression()));
      return;
    case TOKEN_RETURN: {
      markStatement();
      Function* function = currentFunction(TOKEN_RETURN);
      // An expression follows only when the function declares a result.
      if (function->returnType) {
        next(0);
        expression();
      }
      code().appendSymbol(OP_RETURN,
                          std::static_pointer_cast<Function>(function->shared_from_this()));
      return;
    }
    case TOKEN_RUN: {
      markStatement();
      Position start = save();
      next(0);
      if (token() == TOKEN_IDENTIFIER) {
        // First tries a thread name, possibly written as module.thread. A thread name is run with
        // the default slice. Anything else is reparsed from the start as an int expression, and
        // OP_RUN then gets a null symbol.
        Scope* node = Scope::lookup(program_->currentScope(), tokens_->text());
        if (node && node->symbol && node->symbol->kind == KIND_MODULE && peekNext() == TOKEN_DOT &&
            peekNext() == TOKEN_IDENTIFIER)
          node = moduleMember(node, tokens_->text());
        if (node && node->symbol && node->symbol->kind == KIND_THREAD) {
          code().pushInt(vexa::vm::kDefaultSlice);
          code().appendSymbol(OP_RUN, node->symbol);
          return;
        }
      }
      // Undoes any tokens the thread lookup consumed.
      restore(start);
      next(0);
      expression();
      code().appendWithOperand(OP_CONVERT, NUM_INT);
      code().appendSymbol(OP_RUN, nullptr);
      return;
    }
    case TOKEN_HALT: threadStatement(OP_HALT); return;
    case TOKEN_RESUME: threadStatement(OP_RESUME); return;
    case TOKEN_RESET: threadStatement(OP_RESET); return;
    case TOKEN_SLEEP:
    case TOKEN_QUIT: {
      int op = token() == TOKEN_SLEEP ? OP_SLEEP : OP_QUIT;
      markStatement();
      next(0);
      expression();
      code().appendWithOperand(OP_CONVERT, NUM_INT);
      code().appendWithOperand(op, 0);
      return;
    }
    case TOKEN_YIELD:
      markStatement();
      code().appendWithOperand(OP_YIELD, 0);
      return;
    case TOKEN_CAPTURE: captureStatement(); return;
    case TOKEN_RELEASE:
      markStatement();
      code().appendWithOperand(OP_RELEASE, 0);
      return;
    case TOKEN_WAIT: {
      markStatement();
      // The label comes before the yield, so each test is preceded by a yield, including the
      // first. The loop repeats while the condition is 0.
      int32_t again = placeNewLabel();
      code().appendWithOperand(OP_YIELD, 0);
      next(0);
      expression();
      code().appendWithOperand(OP_CONVERT, NUM_INT);
      code().appendWithOperand(OP_JUMP_IF_FALSE, again);
      return;
    }
    case TOKEN_IF: ifStatement(); return;
    case TOKEN_LOOP: loopStatement(); return;
    case TOKEN_FOR: forStatement(); return;
    case TOKEN_WHILE: whileStatement(); return;
    case TOKEN_DO: doStatement(); return;
    case TOKEN_BREAK:
    case TOKEN_CONTINUE: {
      int type = token();
      markStatement();
      auto& labels = type == TOKEN_BREAK ? breakLabels_ : continueLabels_;
      // break and continue are rejected outside every loop; inside, they jump to the innermost
      // loop's labels.
      if (labels.empty()) unexpected(type);
      code().appendWithOperand(OP_JUMP, labels.back());
      return;
    }
    case TOKEN_IDENTIFIER: identifierStatement(); return;
    // Any other leading token starts a declaration.
    default: variableDeclaration(); return;
  }
}

void Parser::ifStatement() {
  markStatement();
  int32_t elseLabel = program_->newLabel();
  next(0);
  expression();
  code().appendWithOperand(OP_CONVERT, NUM_INT);
  code().appendWithOperand(OP_JUMP_IF_FALSE, elseLabel);
  next(0);
  statement();
  // A then-part that is not a block must be followed by ";", which is consumed in order to look
  // for else. Without else, the cursor returns to afterThen so that the enclosing list reads the
  // ";" itself, and a single label ends the statement.
  Position afterThen = save();
  if (token() != TOKEN_RBRACE) next(TOKEN_SEMICOLON);
  int32_t endLabel = elseLabel;
  if (peekNext() == TOKEN_ELSE) {
    endLabel = program_->newLabel();
    code().appendWithOperand(OP_JUMP, endLabel);
    code().appendWithOperand(OP_LABEL, elseLabel);
    next(0);
    statement();
  } else {
    restore(afterThen);
  }
  code().appendWithOperand(OP_LABEL, endLabel);
}

// An endless loop. continue jumps back to the top, and only break (or a jump out of the loop)
// leaves it. No statement position is marked here.
void Parser::loopStatement() {
  int32_t breakLabel = program_->newLabel();
  int32_t continueLabel = placeNewLabel();
  LoopLabels labels(breakLabels_, continueLabels_, breakLabel, continueLabel);
  next(0);
  statement();
  code().appendWithOperand(OP_JUMP, continueLabel);
  code().appendWithOperand(OP_LABEL, breakLabel);
}

void Parser::whileStatement() {
  markStatement();
  int32_t position = lastMarkedPosition(*program_);
  int32_t breakLabel = program_->newLabel();
  int32_t continueLabel = program_->newLabel();
  int32_t testLabel = program_->newLabel();
  LoopLabels labels(breakLabels_, continueLabels_, breakLabel, continueLabel);
  code().appendWithOperand(OP_JUMP, testLabel);
  // The condition is compiled into its own sequence and appended after the body. This gives the
  // layout: jump to test, start, body, marker, continue label, test label, condition, then the
  // jump back.
  IntermediateCodeSequence condition;
  pushTarget(&condition);
  next(0);
  expression();
  code().appendWithOperand(OP_CONVERT, NUM_INT);
  popTarget();
  int32_t startLabel = placeNewLabel();
  next(0);
  statement();
  // The condition code that runs after the body is preceded by a marker carrying the while
  // statement's position.
  code().appendWithOperand(OP_MARKER, position);
  code().appendWithOperand(OP_LABEL, continueLabel);
  code().appendWithOperand(OP_LABEL, testLabel);
  code().append(condition, true);
  loopBackWhileTrue(code(), startLabel, breakLabel);
}

void Parser::doStatement() {
  int32_t breakLabel = program_->newLabel();
  int32_t continueLabel = program_->newLabel();
  LoopLabels labels(breakLabels_, continueLabels_, breakLabel, continueLabel);
  int32_t startLabel = placeNewLabel();
  next(0);
  statement();
  code().appendWithOperand(OP_LABEL, continueLabel);
  markStatement();
  // "while" must follow the body directly, with no ";" in between; the condition is marked as a
  // statement of its own.
  next(TOKEN_WHILE);
  next(0);
  expression();
  code().appendWithOperand(OP_CONVERT, NUM_INT);
  loopBackWhileTrue(code(), startLabel, breakLabel);
}

// The syntax is: designator = start ... [comparison] end [step expr] statement. Each part is
// compiled into its own sequence and the parts are assembled below. The address code in target is
// repeated at every load and store, and both end and step are re-evaluated on every pass.
void Parser::forStatement() {
  markStatement();
  int32_t position = lastMarkedPosition(*program_);
  int32_t breakLabel = program_->newLabel();
  int32_t continueLabel = program_->newLabel();
  LoopLabels labels(breakLabels_, continueLabels_, breakLabel, continueLabel);

  next(0);
  Scope* node = qualifiedIdent();
  checkKind(node, KIND_VARIABLE);
  auto variable = std::static_pointer_cast<Data>(node->symbol);
  variable->markUsed();
  IntermediateCodeSequence target, start, end, step, body;
  bool indirect = false;
  pushTarget(&target);
  Data* designated = designator(variable.get(), indirect, false, true);
  popTarget();
  checkNumeric(designated->type());
  SymbolPtr counter = designated->shared_from_this();
  int kind = numericKindOf(designated->type());
  next(TOKEN_ASSIGN);

  pushTarget(&start);
  next(0);
  expression();
  code().appendWithOperand(OP_CONVERT, kind);
  popTarget();
  next(TOKEN_ELLIPSIS);

  next(0);
  // The written comparison is the condition for continuing, and the opposite test ends the loop.
  // With none written, the test is ">", so the loop continues while counter <= end. For example, 1
  // ... 3 runs the body for 1, 2 and 3, and the loop exits when the counter reaches 4.
  int test = OP_GREATER;
  switch (token()) {
    case TOKEN_GREATER: test = OP_LESS_EQUAL; break;
    case TOKEN_LESS: test = OP_GREATER_EQUAL; break;
    case TOKEN_GREATER_EQUAL: test = OP_LESS; break;
    case TOKEN_LESS_EQUAL: test = OP_GREATER; break;
    default: back(); break;
  }
  pushTarget(&end);
  next(0);
  expression();
  code().appendWithOperand(OP_CONVERT, kind);
  popTarget();

  pushTarget(&step);
  if (peekNext() == TOKEN_STEP) {
    next(0);
    expression();
  } else {
    back();
    code().pushInt(1);
  }
  popTarget();

  pushTarget(&body);
  next(0);
  statement();
  code().appendWithOperand(OP_LABEL, continueLabel);
  popTarget();

  auto& out = code();
  int32_t testLabel = program_->newLabel();
  // The start value is left on the stack, and the jump to the test stores it into the counter
  // before the first comparison.
  out.append(start, true);
  out.appendWithOperand(OP_JUMP, testLabel);
  int32_t loopLabel = placeNewLabel();
  out.append(body, true);
  out.appendWithOperand(OP_MARKER, position);
  out.append(target, true);
  out.appendSymbol(indirect ? OP_LOAD_INDIRECT : OP_LOAD, counter);
  out.append(step, true);
  // The step is added without its own conversion; instead, the sum is converted to the counter's
  // kind.
  out.appendFolded(OP_ADD);
  out.appendWithOperand(OP_CONVERT, kind);
  out.appendWithOperand(OP_LABEL, testLabel);
  out.append(target, true);
  // Stores either the start value or the incremented value, then reloads the counter for the
  // comparison with end.
  out.appendSymbol(indirect ? OP_STORE_INDIRECT : OP_STORE, counter);
  out.append(target, true);
  out.appendSymbol(indirect ? OP_LOAD_INDIRECT : OP_LOAD, counter);
  out.append(end, true);
  out.appendFolded(test);
  out.appendWithOperand(OP_JUMP_IF_FALSE, loopLabel);
  out.appendWithOperand(OP_LABEL, breakLabel);
}

// A name resolving to a function is a call statement. A name resolving to anything other than a
// variable is reparsed from the start as a declaration. A variable name begins an assignment.
void Parser::identifierStatement() {
  Position start = save();
  Scope* node = qualifiedIdent();
  int kind = node->symbol ? node->symbol->kind : KIND_NONE;
  if (kind == KIND_FUNCTION) {
    call(static_cast<Function&>(*node->symbol), true);
    return;
  }
  if (kind != KIND_VARIABLE) {
    restore(start);
    variableDeclaration();
    return;
  }
  auto variable = std::static_pointer_cast<Data>(node->symbol);
  variable->markUsed();
  markStatement();
  IntermediateCodeSequence target;
  bool indirect = false;
  pushTarget(&target);
  // The address code goes into target and is emitted after the value, so the stored value is
  // computed first.
  Data* designated = designator(variable.get(), indirect, true, true);
  popTarget();
  next(TOKEN_ASSIGN);
  next(0);
  if (isStringType(designated->type())) {
    // String targets pass their address code only when they are reached indirectly.
    stringAssignment(std::static_pointer_cast<Data>(designated->shared_from_this()),
                     indirect ? &target : nullptr);
    return;
  }
  checkNumeric(designated->type());
  expression();
  code().appendWithOperand(OP_CONVERT, kindOf(designated->type()));
  code().append(target, true);
  code().appendSymbol(indirect ? OP_STORE_INDIRECT : OP_STORE, designated->shared_from_this());
}

}  // namespace vexa::vx2
