#pragma once
// The rule for whom the control talks to: before any byte of a request leaves the control, the
// process listening on the local server's port must be the signed server program of the
// caller's login session, run by the same user. Every exchange is held to it, the connection and
// version tests too: a program that fails it learns nothing, not even that a command was sent.
#include <string>

namespace paymentcontrol {

// The start of every refusal's message.
inline constexpr const char* kListenerRefused =
    "The program listening on the port of the local payment server is not the signed local "
    "payment server of this session; nothing was sent to it";

// Checks the listener behind the connected socket `connectedFd` (a TVlxSocket::ListenerCheck):
// every listening socket that the connection may have reached is owned by this process's user,
// and every process holding it runs in this login session (SessionNumber) a program that is
// signed by the ExpectedSigner setting. "" when it passes; else kListenerRefused and the reason.
// The listener that passed is remembered: while the same process (held by a process handle)
// holds the same socket and its program stays signed, the next check looks into no other
// process.
std::string CheckLocalServerListener(int connectedFd);

}  // namespace paymentcontrol
