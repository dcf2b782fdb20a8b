#pragma once
// What the process does once before the application launches, in this order: the temporary
// files of writes that an earlier run did not finish are removed from the sandbox, the keychain
// chooses between the desktop's keyring and its file (and says which in the log), the model classes
// enter the registry, the request layer gets the application's user agent and server address,
// toolbars get the application's background, the cover page's storyboard and the login flows'
// calls into screens are registered, the outside clients' stand-ins become the application's
// system (opened URLs, push registration), and a picture asked for that the resources lack is
// logged as a warning (once per name).
// The process entry, the tour and the tests that launch the whole application call it.
void YVSetupApplication();
