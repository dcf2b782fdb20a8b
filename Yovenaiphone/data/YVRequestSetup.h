#pragma once
// Connects the in-house request layer to the application: every request manager takes the
// application's user agent (YVUserAgentManager) and every form submitter the server base URL
// in force (YVServerURL). The application calls it once at start, before the first request;
// tests call it in their set-up.
void YVSetupRequestLayer();
