#!/usr/bin/python3
"""A local FTP server for the upload tests: ftp_server.py FOLDER. Users vx/salasana and
toinen/toinen2 start in FOLDER. Prints "serving PORT" once it listens on 127.0.0.1, then a line for
every login, TYPE command and received file."""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Handler(FTPHandler):
    def on_login(self, username):
        print("login", username, flush=True)

    def on_file_received(self, file):
        print("received", file, flush=True)

    def ftp_TYPE(self, line):
        print("TYPE", line, flush=True)
        return super().ftp_TYPE(line)


authorizer = DummyAuthorizer()
authorizer.add_user("vx", "salasana", sys.argv[1], perm="elradfmw")
authorizer.add_user("toinen", "toinen2", sys.argv[1], perm="elradfmw")
Handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), Handler)
print("serving", server.socket.getsockname()[1], flush=True)
server.serve_forever()
