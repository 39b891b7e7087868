/*
 * Has the system pick a loopback port, which the probe frees on return.
 */
#include "FreePort.h"

#include <QTcpServer>

namespace quorv::test {

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace quorv::test
