#pragma once

// How long a database or FTP server may take to answer a connect, or an FTP command, before the
// script's call gives up with its failure result: 15 seconds. A server that accepts the
// connection and never answers must not freeze the program.
int ServerTimeoutSeconds();
// Tests shorten the wait; 0 and below restore the default.
void SetServerTimeoutSeconds(int Seconds);
