#pragma once
// Passwords as AES-256 (revision 6) takes them: UTF-8 prepared by SASLprep,
// which is what readers make of the password typed.

#include <string>

// Non-ASCII spaces made blanks, the characters mapped to nothing dropped and
// the rest in compatibility composed form (NFKC).
std::string PreparedForAes256(const std::string& Utf8);
