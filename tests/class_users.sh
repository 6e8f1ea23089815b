#!/bin/sh
# Makes the people of a classroom as Unix users, once, before any test runs
# (the tests run in parallel and would otherwise race on /etc/passwd):
#   qwteacher1, qwteacher2  teachers of the group qwteachers
#   qwreader                a colleague who may only read the roster
#   qwstudent               a student who may only read the roster
#   qwstranger              a classmate with an account, who tries things
#   qwkiosk                 a classroom terminal's account, with a group of its own
# Tests that need them skip with the reason when they are missing. Another
# run on the same machine may be making them at the same moment: useradd
# then cannot lock the user database, and the attempt is made again.
set -u

if [ "$(id -u)" != 0 ]; then
  echo "not root: the classroom users are not made; the tests that run the program as them skip"
  exit 0
fi

again() {  # CHECK COMMAND...: runs COMMAND until CHECK holds, for a while
  check=$1; shift
  tries=0
  until eval "$check" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 30 ]; then echo "cannot make: $*" >&2; exit 1; fi
    "$@" >/dev/null 2>&1 || sleep 1
  done
}

again "getent group qwteachers" groupadd qwteachers
for teacher in qwteacher1 qwteacher2; do
  again "id -u $teacher" useradd -M -s /usr/sbin/nologin -N -g qwteachers "$teacher"
done
for person in qwreader qwstudent qwstranger qwkiosk; do
  again "id -u $person" useradd -M -s /usr/sbin/nologin -U "$person"
done
echo "classroom users ready"
