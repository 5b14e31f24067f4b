"""The SMTP server behind SmtpServer.h. It writes its port, and each message as JSON, into the folder it is given."""

import asyncio
import base64
import email
import email.policy
import json
import logging
import pathlib
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult


class Postbox:
    def __init__(self, folder, user, secret, temporary_failures, refused):
        self.folder = folder
        self.user = user
        self.secret = secret
        self.temporary_failures = temporary_failures
        self.refused = refused
        self.count = 0

    def write(self, name, text):
        draft = self.folder / "draft"
        draft.write_text(text)
        draft.rename(self.folder / name)

    def check_password(self, server, session, envelope, mechanism, given):
        right = (given.login.decode(), given.password.decode()) == (self.user, self.secret)
        return AuthResult(success=right, handled=False, auth_data=mechanism)

    async def auth_XOAUTH2(self, server, arguments):
        given = base64.b64decode(arguments[1]) if len(arguments) > 1 else await server.challenge_auth("")
        right = given == f"user={self.user}\1auth=Bearer {self.secret}\1\1".encode()
        return AuthResult(success=right, handled=False, auth_data="XOAUTH2")

    async def handle_MAIL(self, server, session, envelope, address, options):
        if self.refused == "MAIL":
            return "550 Sender refused"
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.startswith("unknown"):
            return "550 5.1.1 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.refused == "DATA":
            return "554 Message refused"
        if self.temporary_failures > 0:
            self.temporary_failures -= 1
            return "451 Try again"
        message = email.message_from_bytes(envelope.content, policy=email.policy.strict)
        body = message.get_body()
        self.count += 1
        self.write(f"{self.count:06}.json", json.dumps({
            "sender": envelope.mail_from,
            "recipients": envelope.rcpt_tos,
            "encrypted": server.transport.get_extra_info("ssl_object") is not None,
            "mechanism": session.auth_data or "",
            "raw": envelope.content.decode("ascii"),
            "headers": {name: str(value) for name, value in message.items()},
            "body_type": body.get_content_type(),
            "body": body.get_content(),
            "attachments": {
                part.get_filename(): base64.b64encode(part.get_payload(decode=True)).decode()
                for part in message.iter_attachments()
            },
        }))
        return "250 OK"


class SilentAtGoodbye(SMTP):
    """Never answers QUIT, as a server that hangs once it has taken the message."""

    async def smtp_QUIT(self, arg):
        await asyncio.sleep(3600)


async def serve(folder, tls, user, secret, temporary_failures, silent_goodbye, refused):
    postbox = Postbox(pathlib.Path(folder), user, secret, int(temporary_failures), refused)
    kind = SilentAtGoodbye if silent_goodbye == "true" else SMTP
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(postbox.folder / "server.pem")

    def new_connection():
        return kind(postbox, hostname="localhost", tls_context=context if tls == "starttls" else None,
                    authenticator=postbox.check_password, auth_required=bool(user), auth_require_tls=False)

    server = await asyncio.get_running_loop().create_server(
        new_connection, "127.0.0.1", 0, ssl=context if tls == "implicit" else None)
    postbox.write("port", str(server.sockets[0].getsockname()[1]))
    await server.serve_forever()


# Tests provoke failed handshakes and log in without TLS on purpose.
logging.disable(logging.CRITICAL)
warnings.simplefilter("ignore")
asyncio.run(serve(*sys.argv[1:]))
