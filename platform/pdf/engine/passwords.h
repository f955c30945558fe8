#pragma once
// Passwords as the readers of each cipher take them: AES-256 (revision 6)
// takes UTF-8 prepared by SASLprep, the older ciphers take bytes, which
// readers type in Windows-1252.

#include <optional>
#include <string>

// Non-ASCII spaces made blanks, the characters mapped to nothing dropped and
// the rest in compatibility composed form (NFKC).
std::string PreparedForAes256(const std::string& Utf8);

// The password's Windows-1252 bytes; none when a letter is not in Windows-1252.
std::optional<std::string> Windows1252Password(const std::string& Utf8);
