#!/usr/bin/python3
"""A local FTP server for the upload tests: ftp_server.py FOLDER. Users vx (passwords salasana and
salasana2) and toinen (toinen2 and salasana2) start in FOLDER. Prints "serving PORT" once it listens
on 127.0.0.1, then a line for every connection, login, TYPE command and received file."""
import sys

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Authorizer(DummyAuthorizer):
    passwords = {"vx": {"salasana", "salasana2"}, "toinen": {"toinen2", "salasana2"}}

    def validate_authentication(self, username, password, handler):
        if password not in self.passwords.get(username, ()):
            raise AuthenticationFailed("Authentication failed.")


class Handler(FTPHandler):
    # A refused login is answered at once: the tests refuse several.
    auth_failed_timeout = 0.05

    def on_connect(self):
        print("connect", flush=True)

    def on_login(self, username):
        print("login", username, flush=True)

    def on_file_received(self, file):
        print("received", file, flush=True)

    def ftp_TYPE(self, line):
        print("TYPE", line, flush=True)
        return super().ftp_TYPE(line)


authorizer = Authorizer()
for user in Authorizer.passwords:
    authorizer.add_user(user, "", sys.argv[1], perm="elradfmw")
Handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), Handler)
print("serving", server.socket.getsockname()[1], flush=True)
server.serve_forever()
