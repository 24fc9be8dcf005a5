#pragma once
// The application's one Drive service: a DriveClient on the endpoints of the
// settings, authorised by the sign-in GoogleSession installed (none after
// GoogleSession::logout). Created on first use, once even when several
// threads ask at the same time; it lives until the process ends.
//
// Before any Drive work: set the credentials, take the shared session, and
// only when GoogleSession::isAuthenticated is true use driveService().

class DriveClient;

namespace GoogleDriveService {

DriveClient* driveService();

} // namespace GoogleDriveService
