#pragma once
// What the files of the request run share: the run's named values read and set by name, the run's text
// tests (prefix tests without regard to case) and the run's own temporary folder. Qt-free.

#include <memory>
#include <string>
#include <string_view>

#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace run {

std::string trim(std::string_view s);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// The run's text tests are prefix tests, case-insensitive.
bool begins(std::string_view text, std::string_view prefix);
bool containsWord(std::string_view text, std::string_view word);  // case-insensitive

std::string text(std::string_view name);
bool flag(std::string_view name);
double number(std::string_view name);
// A value by name, undefined when there is none (or it is an array).
rt::Value valueOf(std::string_view name);
// An array by name, or nullptr.
std::shared_ptr<rt::Array> arrayOf(std::string_view name);
// Element i of an array of texts (the value itself for i 1 when it is not an array); empty otherwise.
std::string element(std::string_view name, size_t i);
// Whether a value counts as on: a true logical or the code 1.
bool isOn(const rt::Value& v);

// Assigns a visible value, or declares a private of the current frame and assigns it.
void assignValue(std::string_view name, rt::Value v);
// Declares a private of the current frame and assigns it.
void priv(std::string_view name, rt::Value v);

// The run's working files go into a folder of this process under the program's temporary folder
// (vx_tempdir, else the system's), made when first asked for; removeRunTempFolder removes it when empty.
std::string runTempFolder();
void removeRunTempFolder();

// Shows a message by key, adding its row first when the message table lacks it.
void showMessage(std::string_view key, std::string_view text, std::string_view values = {},
                 std::string_view buttons = "OK");

}  // namespace run
