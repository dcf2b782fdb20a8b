#pragma once
// Whether the application may receive remote notifications: before system 8.0 some type is
// enabled, from 8.0 on it is registered for them. The usage log's head line reports it; the
// older ask success footer words its lines by it.
bool YVRemoteNotificationsEnabled();
