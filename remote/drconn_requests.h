/*
 * Request helpers for the connection's request units, each parameterised by a lambda that encodes
 * the arguments and, for Ask, one that decodes the reply. Ask sends a request that expects an
 * answer and decodes it. Tell sends without decoding and answers whether the exchange succeeded.
 * Fetch receives a reply stream and hands back its payload. Setting sends only while connected.
 * Ask, Tell and Fetch report an encoding error through ClientError and answer a failure value
 * instead of raising it.
 */
#pragma once
// The request helpers of the connection, shared by its request units.

#include <type_traits>

#include "remote/drconn.h"
#include "remote/wire.h"

// What a failed request answers: 0, False, and for a text the empty text (never a null
// pointer, which a caller would read as text).
template<class R> inline R FailedAnswer()
{
    // The const char* case comes first because R {} for a pointer is null, which a caller would
    // read as text.
    if constexpr (std::is_same_v<R, const char*>)
        return "";
    else
        return R {};
}

template<class R, class Encode, class Decode>
inline R TDaroruServerConnection::Ask(const TRequestName& Name, const char* Code, Encode Args, Decode Reply)
{
    String args;
    try {
        // The arguments are encoded before anything is sent, so an encoding error leaves the
        // connection untouched.
        args = Args();
    } catch (const EDaroruRequestError& e) {
        // A silent name is reported under the connection's prefix plus its message; any other name
        // is reported under its command.
        ClientError(Name.Silent ? "DaroruConnection." + Name.Message : Name.Command, e.Message());
        return FailedAnswer<R>();
    }
    const String reply = ClientXmit(Code, args, true);
    // FLastRequestFailed is set by the exchange itself; a failed exchange is not decoded.
    if (FLastRequestFailed)
        return FailedAnswer<R>();
    try {
        // A text answer goes through KeepText with the request code rather than pointing into the
        // local reply, which ends when Ask returns.
        if constexpr (std::is_same_v<R, const char*>)
            return KeepText(Code, Reply(reply));
        else
            return Reply(reply);
    } catch (const std::exception&) {
        // A silent name reports nothing when decoding fails.
        if (!Name.Silent)
            ClientError(Name.Command, Name.Message);
        return FailedAnswer<R>();
    }
}

template<class Encode>
inline bool TDaroruServerConnection::Tell(const TRequestName& Name, const char* Code, Encode Args)
{
    try {
        ClientXmit(Code, Args(), false);
    } catch (const EDaroruRequestError& e) {
        ClientError(Name.Silent ? "DaroruConnection." + Name.Message : Name.Command, e.Message());
        return false;
    }
    return !FLastRequestFailed;
}

template<class Encode>
inline bool TDaroruServerConnection::Fetch(const TRequestName& Name, const char* Code, Encode Args,
                                           String& Payload)
{
    Payload.clear();
    String args;
    try {
        args = Args();
    } catch (const EDaroruRequestError& e) {
        // Unlike Ask and Tell, Fetch ignores Silent and always reports under the command.
        ClientError(Name.Command, e.Message());
        return false;
    }
    if (!ClientStreamReceive(Code, args))
        return false;
    Payload = ReadPayload();
    return true;
}

template<class Encode> inline void TDaroruServerConnection::Setting(const char* Code, Encode Args)
{
    if (Connected())
        ClientXmit(Code, Args(), false);
}
