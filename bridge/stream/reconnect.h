// Automatic reconnection after a loss the user did not ask for: the same
// server again, after a backoff, by a Qt timer on the UI thread (the bridge
// starts no thread). The user's Disconnect or a new connect ends it.
#pragma once

namespace orvinta::stream {

// A link the user did not end was lost: the first attempt is scheduled. Runs
// after the loss's own steps. Without a server to go back to, nothing is tried.
void start_reconnecting();

// The host answered a reconnection attempt with a failure or a link down:
// the next one is scheduled, a longer wait after each.
void retry_after_failed_attempt();

// The user ended the retries; returns false if none were running.
bool stop_reconnecting();

}  // namespace orvinta::stream
