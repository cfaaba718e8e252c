// The program loads every library below it, also those whose only use is what they register: the classes
// created by name and the functions of the expression language.

#include <gtest/gtest.h>

#include "runtime/functions.h"
#include "shell/newobj.h"

namespace {

TEST(Registrations, TheObjectModelsClassesAndFunctionsAreThere) {
  for (const char* cls : {"vxapplication", "opreference", "vopreferences", "crqstfilter", "crqstfltline"})
    EXPECT_NE(shell::classes().find(cls), nullptr) << cls;
  for (const char* fn : {"VXHIDEFILES", "VXSHOWFILES"}) EXPECT_NE(rt::functions().find(fn), nullptr) << fn;
}

}  // namespace
