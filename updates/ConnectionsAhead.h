#pragma once

#include "UpdateNetwork.h"

class QNetworkReply;

// The connections UpdateNetwork::preconnect() asked for on this thread, in
// the order of the requests that will use them. Used by fetch() only; all on
// the calling thread, while a ThreadSessions lives there.
namespace ConnectionsAhead {

void want(const QUrl &url, UpdateNetwork::Session session);
// Before a request: takes its connection out of the wanted ones; one still
// opening is waited for (at most `limitMs`), so that the manager hands the
// request that one instead of opening a second. Returns the time waited.
qint64 meet(const QUrl &url, UpdateNetwork::Session session, int limitMs);
// Opens the next wanted connection once `reply`'s request is sent: the
// server then works on that answer.
void openWhenSent(QNetworkReply *reply);
// Drops every wanted connection and stops the ones opening (the trust
// changed, or the thread's managers go).
void forget();

} // namespace ConnectionsAhead
