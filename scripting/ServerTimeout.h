#pragma once

// How long a database or FTP server may take to answer a connect, or an FTP command, before the
// script's call gives up with its failure result: 15 seconds. A server that accepts the
// connection and never answers must not freeze the program.
int ServerTimeoutSeconds();
// Tests shorten the wait; 0 and below restore the default.
void SetServerTimeoutSeconds(int Seconds);
// How long a database server may say nothing on a connection that serves no statement of the
// user's (the one that sends MariaDB's cancel) before the driver gives up: four times the server
// timeout, so that a cancel to a server that stopped answering ends on its own.
int ServerAnswerSeconds();
// A statement runs as long as its server works on it, however long it says nothing: its
// connection has no answer timeout. The system watches the connection instead (TCP keepalive):
// after KeepaliveSeconds() of silence it asks the server's system every KeepaliveSeconds(), and
// kKeepaliveProbes asks unanswered find the connection dead, which ends the statement.
int KeepaliveSeconds();
constexpr int kKeepaliveProbes = 4;
