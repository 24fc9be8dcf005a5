#include "drive/session/GoogleDriveService.h"

#include "drive/client/DriveClient.h"

#include <mutex>

namespace GoogleDriveService {

DriveClient* driveService()
{
    static std::once_flag once;
    static DriveClient* service = nullptr;
    std::call_once(once, [] {
        const DriveEndpoints endpoints = DriveEndpoints::fromSettings();
        // Never destroyed: its thread serves the process to its end.
        service = new DriveClient(endpoints, std::make_shared<SessionAuthorizer>(endpoints.tokenUrl));
    });
    return service;
}

} // namespace GoogleDriveService
