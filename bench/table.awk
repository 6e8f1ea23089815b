# The awk baseline: one pass of what a teacher command does with the roster.
# MODE=table prints the roster table, MODE=search the rows whose number is
# KEY, MODE=modify gives that record the dorm DORM; every pass writes the
# roster back to OUT, and to OUT.2 as well when SAVES is 2.
NF >= 5 {
  n++
  if (MODE == "modify" && $2 == KEY) $4 = DORM
  if (MODE == "table")
    printf "   %-3d    %-8s%-15d%-8s%-10d%-10d\n", n, $1, $2, $3, $4, $5
  if (MODE == "search" && $2 == KEY)
    printf "   %-3d    %-8s%-15d%-8s%-10d%-10d\n", found++, $1, $2, $3, $4, $5
  printf "%s\t%d\t%s\t%d\t%d\n\n", $1, $2, $3, $4, $5 > OUT
  if (SAVES == 2) printf "%s\t%d\t%s\t%d\t%d\n\n", $1, $2, $3, $4, $5 > (OUT ".2")
}
