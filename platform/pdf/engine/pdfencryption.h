#pragma once
// AES-256 encryption of a document (the standard security handler, revision 6):
// the encryption dictionary made of the passwords and the permissions, and the
// strings and streams encrypted with the file's key, each with an IV of its own.

#include <string>

class TPdfEncryption {
public:
    struct TPermissions {
        bool Printing = false;
        bool Changing = false;
        bool Copying = false;
        bool Forms = false;
    };

    // Passwords as readers take them (passwords.h); an empty owner password is
    // replaced by one nobody knows, so that the permissions hold.
    TPdfEncryption(const std::string& UserPassword, const std::string& OwnerPassword,
                   const TPermissions& Permissions);

    // The file's identifier, 16 bytes, which the key depends on.
    const std::string& Id() const { return FId; }
    // The encryption dictionary, to be written unencrypted.
    const std::string& Dictionary() const { return FDictionary; }
    // Data encrypted: a random IV, then the data padded and encrypted in CBC mode.
    std::string Encrypted(const std::string& Data) const;

private:
    std::string FId;
    std::string FKey;
    std::string FDictionary;
};

// Bytes as a hexadecimal string object.
std::string HexString(const std::string& Bytes);
// Size bytes from the system's source of random data.
std::string RandomBytes(size_t Size);
