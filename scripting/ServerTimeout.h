#pragma once

// How long a database or FTP server may take to answer a connect, or an FTP command, before the
// script's call gives up with its failure result: 15 seconds. A server that accepts the
// connection and never answers must not freeze the program.
int ServerTimeoutSeconds();
// Tests shorten the wait; 0 and below restore the default.
void SetServerTimeoutSeconds(int Seconds);
// How long a database server may say nothing on an open connection (a read or a write) before the
// driver gives up: four times the server timeout. A statement may work that long on the server
// before its first answer, and the user can stop it sooner; the limit ends driver calls that no
// one waits for any more (a connect that the user stopped, a cancel), whose server stopped
// answering, so that their threads come back.
int ServerAnswerSeconds();
