#!/usr/bin/env python3
# A caller of the KELVANE service: lists the requests and runs one into a file. One bus connection holds
# the whole conversation (a channel ends when its caller leaves the bus). Run it while the request
# manager is open; the argument is the run item, "request,code,file" (default: SELLERS SDF as CSV).
import sys

import dbus

kelvane = dbus.Interface(dbus.SessionBus().get_object("org.kelvane.KELVANE", "/KELVANE"), "org.kelvane.DDE")

lists = kelvane.Initiate("#LISTS")
print(kelvane.Request(lists, "#REQUESTS", "CF_TEXT"), end="")
kelvane.Terminate(lists)

server = kelvane.Initiate("#SERVER")
print(kelvane.Request(server, sys.argv[1] if len(sys.argv) > 1 else "SELLERS SDF,CSV,sellers.csv", ""))
kelvane.Terminate(server)
