#!/usr/bin/env python3
"""Reads a message file with Python's MIME parser and prints what a mail
program would see: the subject, the text parts and each attachment."""
import sys
from email import policy
from email.parser import BytesParser

with open(sys.argv[1], "rb") as f:
    msg = BytesParser(policy=policy.default).parse(f)

print("subject:", msg["subject"])
print("defects:", len(msg.defects))
for part in msg.walk():
    if part.is_multipart():
        continue
    ctype = part.get_content_type()
    name = part.get_filename()
    if name:
        data = part.get_payload(decode=True)
        jpeg = data[:3] == b"\xff\xd8\xff"
        print("attachment:", name, ctype, len(data), "jpeg" if jpeg else "not-jpeg")
    else:
        print("text:", ctype, repr(part.get_content()))
