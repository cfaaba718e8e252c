#pragma once
// Secrets the program keeps and must read back (a remote server's password in the preference set, a
// request's mail password): encrypt protects a text with libsodium's secretbox under the installation's
// key file (VXSECRET.KEY in the working folder, readable by its owner only) and decrypt gives the clear
// text back. Every caller goes through these; they are also the expression functions ENCRYPT, DECRYPT and
// FNGETPWD.
//
// The protected form is printable text with a version prefix and no blanks, so a stored value may be
// padded with blanks by its column: decrypt removes the trailing blanks of a protected value before it
// opens it, and the clear text keeps exactly what was protected (its own trailing blanks included). A
// value without the prefix is an older row's clear text: its padding is removed and the rest is the clear
// text; it is protected on its next write. The scheme and key arguments are accepted for the callers that
// pass them; every scheme protects the same way. The user table's passwords are Argon2id hashes (see
// password.h) and are never read back: fngetpwd gives empty text for one.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// The protected form of a text; "" for "" and for anything that is not text. Error (rt::Error) when the
// key file cannot be used.
std::string encrypt(const rt::Value& text, int scheme = 0);
// The clear text of a stored value; "" for "" or blanks and for anything that is not text. A value that
// was altered, damaged or protected under another key is an error (rt::Error), never a wrong clear text.
std::string decrypt(const rt::Value& stored, int scheme = 0);
// The clear form of a stored password (pf_rmpwd, a mail password): decrypt, except that a password hash
// of the user table gives empty text. Never an error: a value that cannot be opened gives empty text.
std::string fngetpwd(const rt::Value& stored);
// Whether a stored value is a password hash of the user table.
bool isPasswordHash(std::string_view stored);

}  // namespace shell
