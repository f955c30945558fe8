/*
 * Builds the AES-256 standard security handler (V 5, R 6) for a document being written. The
 * constructor prepares the passwords, turns the permissions into a /P value, and has qpdf derive
 * the file key and the /O, /U, /OE, /UE and /Perms values from them and a random identifier. It
 * then assembles the encryption dictionary as text. Encrypted then encrypts any string or stream
 * with that one key, in CBC mode, under a fresh IV and PKCS#5 padding. RandomBytes and HexString
 * are shared with the writer.
 */
#include "platform/pdf/engine/pdfencryption.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

#include "platform/pdf/engine/passwords.h"
#include "platform/pdf/engine/streamfilters.h"

namespace {

// One AES block: the length of each IV and the unit the data is padded to.
constexpr size_t Block = QPDFCryptoImpl::rijndael_buf_size;

// A password nobody knows: 32 hex digits of random bytes.
std::string RandomPassword()
{
    std::string password = AsciiHexEncoded(RandomBytes(16));
    password.pop_back();  // the encoding's end mark
    return password;
}

// The permission flags: bits 1 and 2 clear, those not granted cleared of the
// rest; extraction for accessibility (bit 10) is always granted, as handlers of
// revision 6 must.
int PermissionFlags(const TPdfEncryption::TPermissions& Permissions)
{
    // Starts with every bit set except bits 1 and 2, so the high bits stay set and the result is
    // negative. With all granted it is -4. With nothing granted, bits 3, 4, 5, 6, 9, 11 and 12
    // (3388 in all) are also cleared, giving -3392.
    uint32_t flags = ~uint32_t {3};
    const auto clear = [&flags](std::initializer_list<int> Bits) {
        for (int bit : Bits)
            flags &= ~(uint32_t {1} << (bit - 1));
    };
    if (!Permissions.Printing)
        clear({3, 12});
    if (!Permissions.Changing)
        clear({4, 11});
    if (!Permissions.Copying)
        clear({5});
    // Bit 6 stays set when either changing or forms is granted.
    if (!Permissions.Changing && !Permissions.Forms)
        clear({6});
    if (!Permissions.Forms)
        clear({9});
    return static_cast<int>(flags);
}

}  // namespace

std::string RandomBytes(size_t Size)
{
    std::string bytes(Size, '\0');
    // Fills the string in place, so its size is exactly Size.
    QUtil::initializeWithRandomBytes(reinterpret_cast<unsigned char*>(bytes.data()), Size);
    return bytes;
}

// Only "<" is prepended, because AsciiHexEncoded already ends with the end mark, as
// RandomPassword's pop_back shows.
std::string HexString(const std::string& Bytes) { return "<" + AsciiHexEncoded(Bytes); }

TPdfEncryption::TPdfEncryption(const std::string& UserPassword, const std::string& OwnerPassword,
                               const TPermissions& Permissions)
    : FId(RandomBytes(16))
{
    const std::string user = PreparedForAes256(UserPassword);
    // With an empty owner password, a random one is used instead. This leaves no one able to open
    // the file with owner rights and override the permissions.
    const std::string owner = OwnerPassword.empty() ? RandomPassword() : PreparedForAes256(OwnerPassword);
    const int flags = PermissionFlags(Permissions);
    std::string o, u, oe, ue, perms;
    // Arguments are V 5, R 6, a 32-byte key, flags, and metadata encrypted. FId goes in, and FKey
    // and the five dictionary strings come out. FId must also be the identifier the file is
    // written with.
    QPDF::compute_encryption_parameters_V5(user.c_str(), owner.c_str(), 5, 6, 32, flags, true, FId, FKey, o,
                                           u, oe, ue, perms);
    // These entries must match the arguments just passed: the same V, R, key length and flags,
    // which /Perms also encodes.
    FDictionary = "<< /Filter /Standard /V 5 /R 6 /Length 256 /CF << /StdCF << /AuthEvent /DocOpen /CFM "
                  "/AESV3 /Length 32 >> >> /StmF /StdCF /StrF /StdCF /P " +
                  std::to_string(flags) + " /O " + HexString(o) + " /U " + HexString(u) + " /OE " +
                  HexString(oe) + " /UE " + HexString(ue) + " /Perms " + HexString(perms) + " >>";
}

std::string TPdfEncryption::Encrypted(const std::string& Data) const
{
    // A fresh IV for each string or stream; it is written in clear ahead of the ciphertext.
    std::string iv = RandomBytes(Block);
    // PKCS#5: whole blocks, padded by as many bytes of that value (a whole block of them at least).
    std::string padded = Data;
    // The pad count is Block minus the remainder. 20 bytes get 12 bytes of value 12. 32 bytes, or
    // empty data, get a whole block of 16s.
    padded.append(Block - Data.size() % Block, static_cast<char>(Block - Data.size() % Block));
    std::string out = iv;
    // The output is the IV followed by ciphertext exactly as long as the padded data.
    out.resize(Block + padded.size());
    const std::shared_ptr<QPDFCryptoImpl> aes = QPDFCryptoProvider::getImpl();
    // Initialised for encryption with the file key and CBC mode, chaining from the IV.
    aes->rijndael_init(true, reinterpret_cast<const unsigned char*>(FKey.data()), FKey.size(), true,
                       reinterpret_cast<unsigned char*>(iv.data()));
    // Each block is encrypted from padded into its place after the IV.
    for (size_t at = 0; at < padded.size(); at += Block)
        aes->rijndael_process(reinterpret_cast<unsigned char*>(padded.data() + at),
                              reinterpret_cast<unsigned char*>(out.data() + Block + at));
    aes->rijndael_finalize();
    return out;
}
