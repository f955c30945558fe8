// The connection component: framing, the reply packets, login and logout,
// the poll for unsolicited packets, error reports and the bound tables.

#include "remote/drconn.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/rtl/strutils.h"
#include "remote/drsqllocal.h"
#include "remote/drsqlobj.h"
#include "remote/wire.h"
#include "tables/drodset.h"
#include "tables/drosearch.h"

namespace {
// Writes the text and a newline to the standard error; it is the fallback whenever no error box is
// installed.
void ToStandardError(const String& Text) { std::fprintf(stderr, "%s\n", Text.c_str()); }

// The box lives in a function-local static, so it exists from its first use and starts as the
// standard-error writer.
TConnectionErrorBox& ErrorBox()
{
    static TConnectionErrorBox box = ToStandardError;
    return box;
}

constexpr int HeaderLength = 20;
}  // namespace

// An empty function puts the standard-error writer back, so ErrorBox() never holds an empty
// function when a report is made.
void SetConnectionErrorBox(TConnectionErrorBox Box) { ErrorBox() = Box ? std::move(Box) : ToStandardError; }

// Characters 0–7 give the payload length, characters 8–15 are not read, and characters 16–19 give
// the kind.
TPacketHeader ParsePacketHeader(const String& Header, Int64 Limit)
{
    // Anything other than exactly 20 characters is refused before any digit is read, so the substr
    // calls below stay in range.
    if (Header.size() != HeaderLength)
        throw EDrVOZResponseError("Reply header is cut short");
    TPacketHeader packet;
    for (int i = 0; i < 8; ++i) {
        const char c = Header[static_cast<size_t>(i)];
        // Both upper and lower case hexadecimal digits are accepted; any other character gives -1.
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0)
            throw EDrVOZResponseError("Reply header is not valid: " + Header.substr(0, 8));
        // Eight digits accumulate base 16: "0000001A" gives 1*16+10 = 26. At most 0xFFFFFFFF is
        // reached, so the Int64 cannot overflow.
        packet.Length = packet.Length * 16 + digit;
    }
    // The check comes after all eight digits are read. With the default MaxReplyLength of 64<<20
    // (67108864), a header claiming 0x04000001 bytes is refused.
    if (packet.Length > Limit)
        throw EDrVOZResponseError("Reply of " + std::to_string(packet.Length) +
                                  " bytes is over the limit of " + std::to_string(Limit));
    packet.Kind = Header.substr(16, 4);
    return packet;
}

// The poll timer calls ServiceIncoming every 1000 ms while enabled; the transport defaults to port
// 5000 on the local host.
TDaroruServerConnection::TDaroruServerConnection(TComponent* AOwner)
    : TDaroruConnection(AOwner), FTransport(new TDrVOZClient(this)),
      FTimer(MakePollTimer(1000, [this] { ServiceIncoming(); }))
{
    FTransport->SetPort(5000);
    FTransport->SetHost("127.0.0.1");
    // The local SQL library is linked into the server client.
    SetSqlLibrary(&LocalSqlLibrary());
}

// Tables are closed and SQL objects freed before disconnecting; an exception from SetActive is
// swallowed so the destructor cannot throw.
TDaroruServerConnection::~TDaroruServerConnection()
{
    CloseDataSets();
    FreeSQLs();
    try {
        SetActive(false);
    } catch (...) {
    }
}

void TDaroruServerConnection::SetUser(const String& Value) { SetUserName(UpperCase(Value)); }

// ---- errors

void TDaroruServerConnection::ClientError(const String& Command, const String& Msg)
{
    // The message is kept before dispatch, so LastError holds it whether OnError or the error box
    // handles it.
    FLastError = Msg;
    if (OnError)
        OnError(this, Command, Msg);
    else
        ErrorBox()("[" + Command + "] " + Msg);
}

// The earlier FLost value is read before it is set, so only the first loss is reported. When
// SetActive(false) throws (for example, during logout), the logged-out state and disconnect are
// forced directly.
void TDaroruServerConnection::ConnectionLost(const String& Command)
{
    const bool reported = FLost;
    FLost = true;
    try {
        SetActive(false);
    } catch (...) {
        FLoggedIn = false;
        FTransport->Disconnect();
    }
    ForgetWorkAreas();
    if (!reported)
        ClientError(Command, "Connection lost");
}

// Clears every cached per-area value the server's state backed. Pointers that KeepText returned
// earlier are no longer valid after FTexts is cleared.
void TDaroruServerConnection::ForgetWorkAreas()
{
    FCurrentWorkArea = 0;
    FRecordSizes.clear();
    FLastBlobLength = -1;
    FLastLockCount = -1;
    FTexts.clear();
    FAhead = {};
}

// ---- framing

String TDaroruServerConnection::Header(const String& Code, Int64 Length) const
{
    // Eight hex digits of length, "0000", the 4-character id and the 4-character code. For
    // example, 26 bytes, id "0007" and code "0464" give "0000001A000000070464".
    return Wire::Hex(Length, 8) + "0000" + FConnectionID + Code;
}

void TDaroruServerConnection::WriteFrame(const String& Code, const String& Payload)
{
    // The serial is counted before the write, so a request whose write fails still ends the
    // standing of a fetched record.
    ++FRequestSerial;
    FTransport->Write(Header(Code, static_cast<Int64>(Payload.size())) + Payload);
}

// Each code has its own slot in FTexts, so the returned pointer survives requests with other
// codes.
const char* TDaroruServerConnection::KeepText(const char* Code, const String& Reply)
{
    String& kept = FTexts[Code];
    kept = Reply;
    return kept.c_str();
}

// The timer is off for the whole request, so ServiceIncoming cannot read this request's reply. The
// request counts as failed until the write succeeds. On any failure the empty FReply is returned.
const char* TDaroruServerConnection::ClientXmit(const String& Code, const String& Args, bool WantReply)
{
    SetTriggers(false);
    SettleReadAhead();
    FReply.clear();
    FLastRequestFailed = true;
    if (!Connected()) {
        if (!FLost)
            ClientError("DaroruConection.ClientXmit", "Not connected");
    } else {
        try {
            WriteFrame(Code, Args);
        } catch (const std::exception&) {
            ConnectionLost("DaroruConnection.ClientXmit");
            return FReply.c_str();
        }
        FLastRequestFailed = false;
        if (WantReply) {
            // A reply of length 0 on a live connection is an empty answer, not a failure; -1 means
            // the server shut down.
            const int length = FillReadStream(false);
            if (length > 0)
                FillInBuff();
            else if (length < 0 || !Connected())
                FLastRequestFailed = true;
        }
    }
    // Polling resumes only if the request left the connection up.
    SetTriggers(Connected());
    return FReply.c_str();
}

// Sends SendStream as the payload and returns the number of payload bytes written. It returns 0
// when SendStream is empty, the connection is down, or the write fails.
int TDaroruServerConnection::ClientStreamSend(const String& Code)
{
    SettleReadAhead();
    if (FSendStream.Size() == 0 || !Connected())
        return 0;
    try {
        TMemoryStream frame;
        const String header = Header(Code, FSendStream.Size());
        // Exactly HeaderLength bytes are taken from the header string, then the whole send stream
        // follows in the same frame.
        frame.WriteBuffer(header.data(), HeaderLength);
        frame.WriteBuffer(FSendStream.Memory(), FSendStream.Size());
        FTransport->WriteToStream(frame, true);
        return static_cast<int>(frame.Size() - HeaderLength);
    } catch (const std::exception&) {
        ConnectionLost("DaroruConnection.ClientStreamSend");
        return 0;
    }
}

// The result points at the member read stream, which stays valid only until the next read clears
// it.
TStream* TDaroruServerConnection::ClientStreamReceive(const String& Code, const String& Args)
{
    SetTriggers(false);
    SettleReadAhead();
    TStream* result = nullptr;
    FLastRequestFailed = true;
    if (Connected()) {
        FReadStream.Clear();
        try {
            WriteFrame(Code, Args);
            FLastRequestFailed = false;
        } catch (const std::exception&) {
            ConnectionLost("DaroruConnection.ClientStreamReceive");
        }
        if (!FLastRequestFailed) {
            const int length = FillReadStream(false);
            if (length > 0)
                result = &FReadStream;
            else if (length < 0 || !Connected())
                FLastRequestFailed = true;
        }
    }
    SetTriggers(Connected());
    return result;
}

TStream* TDaroruServerConnection::ClientStreamSendReceive(const String& Code)
{
    SetTriggers(false);
    TStream* result = nullptr;
    const Int64 size = FSendStream.Size();
    // ClientStreamSend leaves the triggers alone, so the disable above holds across both the send
    // and the read.
    const int sent = ClientStreamSend(Code);
    if (Connected() && sent == size) {
        FReadStream.Clear();
        if (FillReadStream(false) > 0)
            result = &FReadStream;
    }
    SetTriggers(Connected());
    return result;
}

// Loops over packets until one is neither progress nor a message. The result is the length of the
// last packet read: 0 when nothing was read or on a failure, and -1 on shutdown.
int TDaroruServerConnection::FillReadStream(bool Poll)
{
    SetTriggers(false);
    if (!Connected())
        return 0;
    Int64 length = 0;
    try {
        // When polling, the call returns 0 at once if the transport reports nothing readable.
        if (Poll && !FTransport->Readable(1)) {
            SetTriggers(Connected());
            return 0;
        }
        FReadStream.Clear();
        for (;;) {
            const TPacketHeader packet = ParsePacketHeader(FTransport->Read(HeaderLength), MaxReplyLength);
            length = packet.Length;
            if (packet.Kind == "0302") {
                // Blocks the calling thread for ShutdownWait ms (default 5000) before
                // disconnecting; the triggers stay off because the connection is gone.
                std::this_thread::sleep_for(std::chrono::milliseconds(ShutdownWait));
                FLoggedIn = false;
                FTransport->Disconnect();
                ForgetWorkAreas();
                if (OnServerMessage)
                    OnServerMessage(this, "Server shutdown");
                return -1;
            }
            if (packet.Kind == "0301") {
                const String text = FTransport->Read(static_cast<int>(length));
                if (OnServerMessage)
                    OnServerMessage(this, text);
            } else if (packet.Kind == "0300") {
                // The announced length is read whole, so the stream stays in step.
                const String progress = length > 0 ? FTransport->Read(static_cast<int>(length)) : String();
                // Three counters, each 8 hex characters, at offsets 0, 8 and 16; for example,
                // "0000000A" gives 10. Shorter payloads are read but not reported.
                if (progress.size() >= 24 && FTransport->OnServerProgress)
                    FTransport->OnServerProgress(this, Wire::ParseHex(progress.substr(0, 8)),
                                                 Wire::ParseHex(progress.substr(8, 8)),
                                                 Wire::ParseHex(progress.substr(16, 8)));
            } else {
                // Any other kind is the reply, whatever code the server gives it.
                if (length > 0) {
                    // Rewinding after the read lets callers and ReadPayload start from the first
                    // byte.
                    FReadStream.SetSize(0);
                    FTransport->ReadToStream(FReadStream, length);
                    FReadStream.SetPosition(0);
                }
                break;
            }
            if (Poll)
                break;
        }
    } catch (const std::exception&) {
        // Any std::exception from the transport or from header parsing drops the connection and
        // reads as no reply.
        ConnectionLost("DaroruConnection.FillReadStream");
        return 0;
    }
    SetTriggers(Connected());
    return static_cast<int>(length);
}

const char* TDaroruServerConnection::FillInBuff()
{
    FReply = ReadPayload();
    return FReply.c_str();
}

// Copies the whole stream regardless of its position, then rewinds it.
String TDaroruServerConnection::ReadPayload()
{
    String bytes(static_cast<size_t>(FReadStream.Size()), '\0');
    if (!bytes.empty())
        std::memcpy(bytes.data(), FReadStream.Memory(), bytes.size());
    FReadStream.SetPosition(0);
    return bytes;
}

// Twenty '0' characters form a header with length 0, id "0000" and code "0000". No reply is
// awaited. A failure disconnects without a report and without setting FLost.
bool TDaroruServerConnection::Ping()
{
    SettleReadAhead();
    try {
        FTransport->Write(String(HeaderLength, '0'));
        return true;
    } catch (const std::exception&) {
        try {
            SetActive(false);
        } catch (...) {
            FTransport->Disconnect();
        }
        return false;
    }
}

void TDaroruServerConnection::ServiceIncoming()
{
    // The timer callback does nothing at design or load time or when disconnected.
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading) || !Connected())
        return;
    // An idle walk gives the server back its cursor before the poll reads.
    SettleReadAhead();
    FillReadStream(true);
}

// ---- connection and login

void TDaroruServerConnection::SetActive(bool Value)
{
    // Setting the state the connection is already in does nothing.
    if (Value == Connected())
        return;
    if (!Value) {
        SetTriggers(false);
        if (FLoggedIn)
            Logout();
        FTransport->Disconnect();
        ForgetWorkAreas();
        return;
    }
    const bool designing = ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading);
    try {
        // Clearing FLost before connecting lets losses on the new connection be reported again.
        ForgetWorkAreas();
        FLost = false;
        FTransport->Connect();
        // A login is tried only when a user name is set; a refusal disconnects and reports.
        if (!UserName().empty() && !Login()) {
            FTransport->Disconnect();
            ClientError("DaroruConnection.SetActive",
                        designing ? "Login not accepted"
                                  : "Login not accepted. Maximum user count may have been exceeded");
        }
        // At design time the poll timer stays off even when connected.
        if (!designing)
            SetTriggers(Connected());
    } catch (const std::exception&) {
        if (Connected())
            FTransport->Disconnect();
        ClientError("DaroruConnection.SetActive", "No Daroru Database Server found at " + Host());
    }
}

// Password and user name are each padded to 255 characters. If either is longer, the total exceeds
// 510 and the request is not sent. Only the exact reply "Y" counts as accepted, and OnLogin fires
// on refusal too.
bool TDaroruServerConnection::Login()
{
    FLoggedIn = false;
    if (!Connected())
        return false;
    const String args = PadRight(Password(), 255, ' ') + PadRight(UserName(), 255, ' ');
    if (args.size() == 510)
        FLoggedIn = String(ClientXmit("0464", args, true)) == "Y";
    else
        ClientError("DaroruConnection.Login", "User name or password longer than 255 characters");
    if (OnLogin)
        OnLogin(this, FLoggedIn);
    return FLoggedIn;
}

void TDaroruServerConnection::Logout()
{
    // A longer name is sent whole: it is the notice's only field.
    if (Connected())
        ClientXmit("0465", PadRight(UserName(), 10, ' '), false);
    // OnLogout fires even when the connection is already down.
    if (OnLogout)
        OnLogout(this);
    FLoggedIn = false;
}

// Returns "0000" when disconnected or when the request failed; ConnectionID changes only on a 1–4
// character reply.
String TDaroruServerConnection::GetConnectionID()
{
    if (!Connected())
        return "0000";
    const String reply = ClientXmit("0459", "", true);
    if (FLastRequestFailed)
        return "0000";
    // The id travels in every later frame: exactly four characters or none.
    if (reply.empty() || reply.size() > 4) {
        ClientError("DaroruConnection.GetConnectionID", "GetConnectionID");
        return reply;
    }
    // A short id is zero-filled on the left, so "7" becomes "0007" and frames keep their
    // 20-character header.
    FConnectionID = PadLeft(reply, 4, '0');
    return reply;
}

// The text is copied out of FReply at once; on failure it is empty.
String TDaroruServerConnection::ServerName() { return ClientXmit("0053", "", true); }

// ---- bound tables

namespace {
// Visits every component the search finds under the class name TDaroruTable and acts only on those
// bound to this connection.
template<class F> void ForEachBoundTable(const TDaroruConnection* Connection, F Action)
{
    TDaroruSearchObject search;
    for (TComponent* c = search.SearchFirstComponent("TDaroruTable"); c;
         c = search.SearchNextComponent("TDaroruTable"))
        if (auto* table = dynamic_cast<TDaroruTable*>(c); table && table->DaroruConnection() == Connection)
            Action(*table);
}
}  // namespace

void TDaroruServerConnection::CloseDataSets()
{
    ForEachBoundTable(this, [](TDaroruTable& Table) { Table.Close(); });
}

void TDaroruServerConnection::OpenDataSets()
{
    ForEachBoundTable(this, [](TDaroruTable& Table) { Table.Open(); });
}

void TDaroruServerConnection::Notification(TComponent* AComponent, TOperation Operation)
{
    TDaroruConnection::Notification(AComponent, Operation);
    // A removed component is dropped from the transaction list, so no pointer to it is kept.
    if (Operation == opRemove)
        std::erase(FTransactionTables, AComponent);
}

// The journal starts with 24 '0' counter characters. The tables active at this moment are
// recorded; the result is always 0.
int TDaroruServerConnection::StartTransaction()
{
    FTransactionTables.clear();
    FJournal.Clear();
    const String counters(24, '0');
    FJournal.WriteBuffer(counters.data(), 24);
    ForEachBoundTable(this, [this](TDaroruTable& Table) {
        if (Table.Active())
            FTransactionTables.push_back(&Table);
    });
    return 0;
}

int TDaroruServerConnection::Commit()
{
    if (FJournal.Size() >= 16) {
        FJournal.SetPosition(8);
        FJournal.WriteBuffer("00000000", 8);
    }
    // Commit always ends with an empty journal and returns 0.
    FJournal.Clear();
    return 0;
}

// Leaves the journal and the recorded tables as they are.
int TDaroruServerConnection::RollBack() { return 0; }
