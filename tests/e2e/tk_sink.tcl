# A Tk text widget that holds the focus in end-to-end tests and the typing benchmark. Its text is
# written, as UTF-8, to the file named by the first argument when asked. Commands on stdin: "save",
# "clear", "focused?" (answers "yes" or "no"), "quit". Prints "ready <window id>" with the id of
# its top-level window, and "ok" after each other command.

set out [lindex $argv 0]
wm title . "tk text"
text .t -width 60 -height 15
pack .t -fill both -expand 1
focus .t

proc save {path} {
    set f [open $path.part w]
    fconfigure $f -encoding utf-8 -translation lf
    puts -nonewline $f [.t get 1.0 {end - 1 chars}]
    close $f
    file rename -force $path.part $path
}

fconfigure stdin -blocking 0 -buffering line
fileevent stdin readable {
    if {[gets stdin line] < 0} {
        if {[eof stdin]} { exit }
        return
    }
    switch -- [string trim $line] {
        save { save $out }
        clear { .t delete 1.0 end }
        focused? {
            puts [expr {[focus] eq ".t" ? "yes" : "no"}]
            flush stdout
            return
        }
        quit { exit }
    }
    puts ok
    flush stdout
}

tkwait visibility .t
puts "ready [winfo id .]"
flush stdout
