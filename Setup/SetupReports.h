// What the wizard tells the user when a step of the install fails, in the
// language's built-in texts: what failed, the file it concerns, the reason,
// and what happens next.
#ifndef SETUP_SETUPREPORTS_H
#define SETUP_SETUPREPORTS_H

#include "foundation/KwString.h"

enum FailureReport {
    // The copy's own steps: Retry tries again, Cancel stops the copy.
    REPORT_FILE_COPY = 1,
    REPORT_FOLDER_CREATION = 2,
    REPORT_INSTALL_RECORD = 3,
    // The install goes on without what failed.
    REPORT_REGISTRY_TEMPLATE = 4,
    REPORT_REGISTRY_COPY = 5,
    REPORT_REGISTRATION = 6,
    REPORT_ASSOCIATIONS = 7
};

// 1 when the report asks Retry or Cancel, 0 when it only tells.
int ReportOffersRetry(int report);

KwSDK::KwString FailureCaption(int language);
KwSDK::KwString FailureText(int language, int report, KwSDK::KwString file, KwSDK::KwString reason);

// The system's text for an error, without its line end; its number when
// the system has no text.
KwSDK::KwString SystemErrorText(unsigned long error, int language);

// Why the registration tool failed: a ProcessOutcome with its result (the
// exit code, or the system's error when it did not start).
KwSDK::KwString RegistrationReason(int language, int outcome, unsigned long result, unsigned long timeoutMs);

#endif
