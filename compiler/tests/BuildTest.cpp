/*
 * Drives the project API through CompilerFixture: adds modules, builds them in a given order, and
 * checks the message text, the image's code and constant words, and the limits on threads,
 * variable data, constants, code size and statement positions. Several tests compile modules one
 * at a time between beginBuild and finishBuild. There a declaration changed or removed after
 * another module used it, or an error in any module, must end in "fatal error, cannot create VMC"
 * and not in an image.
 */
#include "CompilerFixture.h"
#include "vexa/isa_testing.h"

namespace {

using vexa::isa::testing::sameCode;

using Build = CompilerFixture;

// threads(2, "t") gives "thread t0 { yield; }\nthread t1 { yield; }\n".
std::string threads(int count, const char* prefix) {
  std::string source;
  for (int i = 0; i < count; ++i)
    source += "thread " + std::string(prefix) + std::to_string(i) + " { yield; }\n";
  return source;
}

TEST_F(Build, NoMainThread) {
  int m = add("M", "thread Main { yield; }\n");
  EXPECT_FALSE(build({m}));
  // 22 bytes are the 21 characters of the message plus the NUL written after the messages.
  EXPECT_EQ(std::string(buffer, 22), std::string("no main thread found\n\0", 22));
  EXPECT_EQ(getRequiredVMCBufferSize(project), 0u);
  std::string base = tempPath("failed");
  // With no image, writing still succeeds and leaves both files empty.
  EXPECT_EQ(writeOutputFile(project, base.c_str()), 1);
  EXPECT_EQ(readAll(base + ".vmc"), "");
  EXPECT_EQ(readAll(base + ".dbg"), "");
}

TEST_F(Build, ThreadsAreNumberedOverModulesInRegistrationOrder) {
  int a = add("A", "thread Main { yield; }\nthread main { halt Main; }\n");
  int b = add("B", "thread other { resume; reset other; }\n");
  // B is compiled before A here, even though A was added first.
  ASSERT_TRUE(build({b, a})) << messages();
  auto img = image();
  // Constants are read as little-endian 16-bit words: word(i) joins bytes 2i and 2i+1.
  auto word = [&](int i) { return img.constants[2 * i] | img.constants[2 * i + 1] << 8; };
  // 3 matches the three threads declared over both modules.
  EXPECT_EQ(word(0), 3);
  EXPECT_EQ(word(4), 0);   // Main: start slice 0, only "main" gets 32
  EXPECT_EQ(word(8), 32);  // main
  EXPECT_EQ(word(12), 0);
  EXPECT_TRUE(
      sameCode(img.code, {"Yield", "Jump -3 -> 0000",                                     // Main
                          "PushInt 0", "ThreadSetSlice 1", "Jump -5 -> 0003",             // main
                          "ThreadRestoreSlice 0", "ThreadStart 3", "Jump -4 -> 0008"}));  // other
}

TEST_F(Build, ThreadLimitJustUnderAndOver) {
  // 254 threads plus main build; 255 plus main are too many.
  int m = add("M", threads(254, "t") + "thread main { yield; }\n");
  EXPECT_TRUE(build({m})) << messages();
  replaceModuleSource(project, m,
                      (sources.back() = std::make_unique<std::string>(threads(255, "t") +
                                                                      "thread main { yield; }\n"))
                          ->c_str(),
                      VX2COMP_SOURCE_TEXT);
  EXPECT_FALSE(build({m}));
  EXPECT_EQ(messages(), "too many threads\n");
}

TEST_F(Build, VariableLimitCountsTheThreadContexts) {
  // 20 bytes of context, the array and 96 bytes of stack.
  int m = add("M", "byte a[65400];\nthread main { a[0] = 1; }\n");
  EXPECT_TRUE(build({m})) << messages();
  // N is added while M still exists, but only N is built; its 30 extra array bytes go over the
  // limit.
  int n = add("N", "byte b[65430];\nthread main { b[0] = 1; }\n");
  removeModule(project, m);
  EXPECT_FALSE(build({n}));
  EXPECT_EQ(messages(), "too much variable data\n");
}

TEST_F(Build, ConstantLimitJustUnderAndOver) {
  auto arrays = [](int count) {
    std::string s;
    for (char name : {'A', 'B'}) {
      s += "const " + std::string(1, name) + "[] = 1000";
      for (int i = 1; i < count; ++i) s += ", 1000";
      s += ";\n";
    }
    return s + "int x;\nthread main { x = A[0] + B[0]; }\n";
  };
  // Two arrays of 32000 constants fit; two of 33000 do not.
  int m = add("M", arrays(32000));
  EXPECT_TRUE(build({m})) << messages();
  removeModule(project, m);
  int n = add("N", arrays(33000));
  EXPECT_FALSE(build({n}));
  EXPECT_EQ(messages(), "too much constant data\n");
}

TEST_F(Build, CodeLimitJustUnderAndOver) {
  auto statements = [](int count) {
    std::string s = "int x;\nthread main {\n";
    for (int i = 0; i < count; ++i) s += "x = 1;\n";
    return s + "}\n";
  };
  // 21000 assignments fit in the code image; 22000 do not.
  int m = add("M", statements(21000));
  EXPECT_TRUE(build({m})) << messages();
  removeModule(project, m);
  int n = add("N", statements(22000));
  EXPECT_FALSE(build({n}));
  EXPECT_EQ(messages(), "program too big\n");
}

TEST_F(Build, StatementPositionLimit) {
  auto yields = [](int count) {
    std::string s = "thread main {\n";
    for (int i = 0; i < count; ++i) s += "yield;\n";
    return s + "}\n";
  };
  // 65534 one-word statements and the closing jump fill the code image exactly.
  int m = add("M", yields(65534));
  EXPECT_TRUE(build({m})) << messages();
  removeModule(project, m);
  // The 65536th statement of a build has no position left.
  int n = add("N", yields(65536));
  beginBuild(project);
  EXPECT_EQ(compileModule(project, n), 1);
  EXPECT_EQ(messages(), "N (65537) : program too big\n");
}

TEST_F(Build, FinishNeedsABuildWithoutErrors) {
  int m = add("M", "thread main { yield; }\n");
  // Without beginBuild before it, the compile leaves nothing that finishBuild can turn into an
  // image.
  compileModule(project, m);
  EXPECT_EQ(finishBuild(project), 0);
  EXPECT_EQ(messages(), "fatal error, cannot create VMC\n");
  beginBuild(project);
  int bad = add("Bad", "int a b;\nint c;\n");
  EXPECT_EQ(compileModule(project, bad), 1);
  // Bad's error keeps the build stopped even though M itself compiles.
  EXPECT_EQ(compileModule(project, m), -1);
  EXPECT_EQ(finishBuild(project), 0);
  EXPECT_EQ(messages(), "fatal error, cannot create VMC\n");
}

TEST_F(Build, AnyCompileAfterABuildDropsTheImage) {
  int m = add("M", "thread main { yield; }\n");
  ASSERT_TRUE(build({m}));
  EXPECT_GT(getRequiredVMCBufferSize(project), 0u);
  // Any compile after a build drops the image, so the required size falls back to 0.
  compileModule(project, m);
  EXPECT_EQ(getRequiredVMCBufferSize(project), 0u);
}

TEST_F(Build, RecompiledDeclarationIsNeverUsedFromOldCode) {
  int lib = add("Lib", "int g;\nfunction f() returns int { return g; }\n");
  int app = add("App", "thread main { Lib.g = Lib.f(); }\n");
  beginBuild(project);
  ASSERT_EQ(compileModule(project, lib), -1);
  ASSERT_EQ(compileModule(project, app), -1);
  ASSERT_EQ(compileModule(project, lib), -1);  // replaces g and f under App's code
  EXPECT_EQ(finishBuild(project), 0);
  EXPECT_EQ(messages(), "fatal error, cannot create VMC\n");
  // Compiled in order, the same modules build.
  EXPECT_TRUE(build({lib, app})) << messages();
}

// main listed before the lampe it starts, in the IDE's order of calls.
TEST_F(Build, AModuleReachesOnlyTheMembersOfTheModulesBeforeIt) {
  // main is registered before lampe, so its reference to lampe cannot resolve.
  int main = add("main", "int n;\n\nthread main {\n  n = 0;\n  yield;\n  run lampe.blinker;\n}\n");
  int lampe = add("lampe", "thread blinker { sleep 500; }\n");
  const std::string unknown = "main (6) : unknown identifier \"blinker\"\n";
  EXPECT_EQ(compile(lampe), "lampe : OK\n");
  EXPECT_EQ(compile(main), unknown);
  EXPECT_FALSE(build({main, lampe}));
  EXPECT_EQ(messages(), unknown);
  // The editor's services find a name of an earlier module as before.
  int32_t module = lampe, line = 1;
  EXPECT_EQ(getIdentDefPos(project, "main.n", &module, &line), 1);
  EXPECT_EQ(std::pair(module, line), std::pair(main, 1));
}

TEST_F(Build, RemovedModuleIsNeverUsedFromOldCode) {
  int lib = add("Lib", "type T { int a; long b; }\nT v;\ninline function w() { inline 7; }\n");
  int app = add("App", "Lib.T local;\nthread main { Lib.v.b = 1; local.a = 2; Lib.w(); }\n");
  beginBuild(project);
  ASSERT_EQ(compileModule(project, lib), -1);
  ASSERT_EQ(compileModule(project, app), -1);
  // App's code still refers to Lib's type, variable and inline function, so the build must fail
  // once Lib is gone.
  removeModule(project, lib);
  EXPECT_EQ(finishBuild(project), 0);
  EXPECT_EQ(messages(), "fatal error, cannot create VMC\n");
  // With no modules left, finishing still yields no image.
  removeAll(project);
  EXPECT_EQ(finishBuild(project), 0);
}

TEST_F(Build, UnusedGlobalsAndFunctionsTakeNoSpace) {
  int m = add(
      "M", "int unused;\nint used;\nfunction never() { used = 2; }\nthread main { used = 1; }\n");
  ASSERT_TRUE(build({m}));
  auto img = image();
  // Neither unused nor never produces code or data; only main's store and its closing jump remain.
  EXPECT_TRUE(sameCode(img.code, {"PushByte 1", "StoreInt [0014]", "Jump -5 -> 0000"}));
}

}  // namespace
