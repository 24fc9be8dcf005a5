// The fake note service serves only what the published interface still
// declares: a call it no longer has (as an old client would send it) gets
// the service's "unknown method" answer, and the calls reserved for the
// service's own applications are refused to this program's key.

#include "ClientFixture.h"

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

namespace {

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TMessageType;
using apache::thrift::transport::TMemoryBuffer;

// A call message with the token as argument 1 and one i32 argument 2 (both
// removed calls began so), the rest left out.
std::string callMessage(const std::string& method, const std::string& token)
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol out(buffer);
    out.writeMessageBegin(method, apache::thrift::protocol::T_CALL, 0);
    out.writeStructBegin("args");
    out.writeFieldBegin("authenticationToken", apache::thrift::protocol::T_STRING, 1);
    out.writeString(token);
    out.writeFieldEnd();
    out.writeFieldBegin("second", apache::thrift::protocol::T_I32, 2);
    out.writeI32(0);
    out.writeFieldEnd();
    out.writeFieldStop();
    out.writeStructEnd();
    out.writeMessageEnd();
    return buffer->getBufferAsString();
}

class RemovedCalls : public ClientFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(RemovedCalls, AreAnsweredAsUnknownMethods)
{
    ServicePostOptions options;
    options.connectTimeoutSeconds = 5;
    options.stallSeconds = 20;
    ServicePostAnswer answer = postServiceMessage(service.noteStoreUrl(), callMessage(GetParam(), token), options);
    ASSERT_TRUE(answer.ok()) << answer.error.toStdString();
    auto buffer = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(answer.body.data()),
                                                  uint32_t(answer.body.size()));
    TBinaryProtocol in(buffer);
    std::string name;
    TMessageType type;
    int32_t seqid = 0;
    in.readMessageBegin(name, type, seqid);
    ASSERT_EQ(type, apache::thrift::protocol::T_EXCEPTION);
    TApplicationException e;
    e.read(&in);
    EXPECT_EQ(e.getType(), TApplicationException::UNKNOWN_METHOD);
}

INSTANTIATE_TEST_SUITE_P(NoteStore, RemovedCalls, ::testing::Values("getSyncChunk", "findNotes"));

TEST_F(ClientFixture, TheReservedExpungesAreRefusedAndChangeNothing)
{
    NoteServiceClient c = client();
    const std::string nb = c.createNotebook(notebookNamed("[Quilo] Home")).value.guid;
    edam::Tag t;
    t.__set_name("errands");
    const std::string tag = c.createTag(t).value.guid;
    const int before = c.getSyncState().value.updateCount;

    const auto notebook = c.expungeNotebook(nb);
    EXPECT_EQ(notebook.error.kind, ServiceError::Kind::User);
    EXPECT_EQ(notebook.error.errorCode, ServiceErrorCode::PermissionDenied);
    const auto refusedTag = c.expungeTag(tag);
    EXPECT_EQ(refusedTag.error.kind, ServiceError::Kind::User);
    EXPECT_EQ(refusedTag.error.errorCode, ServiceErrorCode::PermissionDenied);

    EXPECT_EQ(c.getSyncState().value.updateCount, before);
    EXPECT_TRUE(c.getNotebook(nb).ok());
    EXPECT_TRUE(c.getTag(tag).ok());
    // A missing one is still answered as missing.
    EXPECT_EQ(c.expungeTag("00000000-0000-0000-0000-000000000000").error.kind, ServiceError::Kind::NotFound);
}

} // namespace
