/*
 * Starts a fake service for each test and makes clients for it on demand, with free helpers that
 * build the notebooks, notes and resources to send. SetUp must have run before client(), which
 * needs the service's addresses and token.
 */
#pragma once
// A fake note service with one account and a client signed in to it.

#include "FakeNoteService.h"

#include "evernote/client/NoteServiceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        token = service.issueToken();
    }

    // An empty withToken means the token issued in SetUp. The connect timeout is always 5 seconds,
    // while a stall time below 20 is kept and a longer one cut to 20.
    NoteServiceClient client(const std::string& withToken = {}, ServicePostOptions options = {}) const
    {
        options.connectTimeoutSeconds = 5;
        options.stallSeconds = std::min(options.stallSeconds, 20);
        return NoteServiceClient({service.noteStoreUrl(), service.userStoreUrl(), withToken.empty() ? token : withToken},
                                 options);
    }

    FakeNoteService service;
    std::string token;
};

inline edam::Notebook notebookNamed(const std::string& name)
{
    edam::Notebook n;
    n.__set_name(name);
    return n;
}

// The body goes in as markup, so the caller escapes any text in it.
inline edam::Note noteIn(const std::string& notebookGuid, const std::string& title, const std::string& body)
{
    edam::Note n;
    n.__set_title(title);
    n.__set_notebookGuid(notebookGuid);
    n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>" + body + "</en-note>");
    return n;
}

inline edam::Resource jpegResource(const std::string& bytes)
{
    edam::Resource r;
    r.__set_mime("image/jpeg");
    edam::Data d;
    d.__set_body(bytes);
    r.__set_data(d);
    return r;
}
