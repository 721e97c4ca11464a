#pragma once
// A test that needs a network of its own: the test binary runs one of its disabled tests again
// inside a network namespace it creates (unshare -rn), so that nothing it sends leaves it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zantu::teste {

// Runs the disabled test `filtro` of this binary inside a new network namespace, after the shell
// commands `preparo` (its links and addresses); fails the calling test with its output unless it
// passed.
inline void no_namespace(const std::string& preparo, const std::string& filtro) {
  char exe[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  const std::string comando =
      "unshare -rn sh -c '" + preparo +
      " && exec \"$0\" --gtest_also_run_disabled_tests --gtest_filter=" + filtro + "' '" + exe +
      "' 2>&1";
  FILE* saida = ::popen(comando.c_str(), "r");
  ASSERT_TRUE(saida);
  std::string texto;
  char buf[512];
  while (std::fgets(buf, sizeof buf, saida)) texto += buf;
  const int status = ::pclose(saida);
  EXPECT_EQ(status, 0) << texto;
  EXPECT_NE(texto.find("[  PASSED  ] 1 test"), std::string::npos) << texto;
}

}  // namespace zantu::teste
