#pragma once
// Les suites portables lancées sous Windows : inet_pton et ses types viennent de Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>
