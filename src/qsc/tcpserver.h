// TcpServer: the reverse-mode listener. The phone's server connects in a fixed
// order (video, then audio when asked, then control), so the position of a
// connection decides the socket type it gets.
#pragma once

#include <QTcpServer>

namespace qsc {

class TcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit TcpServer(QObject *parent = nullptr);

    void resetAcceptState(bool audio);

protected:
    void incomingConnection(qintptr handle) override;

private:
    int m_acceptCount = 0;
    bool m_audio = false;
};

} // namespace qsc
