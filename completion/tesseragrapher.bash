# bash completion for tesseragrapher: its commands, and each command's options as its --help
# lists them (so that they never drift apart), the values of the options that take a few, then
# file names.

_tesseragrapher_options() {
    # Every --long-name the help names, and the -x letters that start its entries.
    local help
    help=$("$1" ${2:+"$2"} --help 2>/dev/null)
    {
        grep -o -- '--[a-zA-Z][-a-zA-Z]*' <<<"$help"
        sed -n 's/^ \{1,\}\(-[a-zA-Z]\),.*/\1/p' <<<"$help"
    } | sort -u
}

# The values an option takes, offered after it; 1 when it takes a value of no list (a file, a
# centre, a text), where nothing is offered.
_tesseragrapher_values() {
    case $1 in
    -z | --zoom) echo 1 2 3 4 ;;
    -l | --lines) echo 50 25 ;;
    -j | --jobs) seq 1 "$(nproc 2>/dev/null || echo 1)" ;;
    --colors | --colours) echo 24 256 16 none auto ;;
    --host) echo window terminal ;;
    -c | --centre | --center | --title | --author | --group | --memory) return 1 ;;
    *) return 2 ;;
    esac
}

_tesseragrapher() {
    local current=${COMP_WORDS[COMP_CWORD]} program=${COMP_WORDS[0]} command=
    local i option=${COMP_WORDS[COMP_CWORD - 1]} values status
    # bash splits --host=te into --host, = and te: the option is the word before the =.
    if [[ $current == = ]]; then
        current=
    elif [[ $option == = && COMP_CWORD -ge 2 ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    values=$(_tesseragrapher_values "$option")
    status=$?
    if ((status == 0)); then
        COMPREPLY=($(compgen -W "$values" -- "$current"))
        return
    elif ((status == 1)); then
        COMPREPLY=()
        return
    fi
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        -*) ;;
        *) command=${COMP_WORDS[i]}; break ;;
        esac
    done
    if [[ -z $command ]]; then
        if [[ $current == -* ]]; then
            COMPREPLY=($(compgen -W "$(_tesseragrapher_options "$program")" -- "$current"))
        else
            local commands
            commands=$("$program" --help 2>/dev/null |
                sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p')
            COMPREPLY=($(compgen -W "$commands" -- "$current"))
        fi
        return
    fi
    if [[ $command == help ]]; then
        COMPREPLY=($(compgen -W "$("$program" --help 2>/dev/null |
            sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p')" -- "$current"))
        return
    fi
    case $option in
    -d | --directory)
        COMPREPLY=($(compgen -d -- "$current"))
        return
        ;;
    -o | --output)
        COMPREPLY=($(compgen -f -- "$current"))
        return
        ;;
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$(_tesseragrapher_options "$program" "$command")" -- "$current"))
    else
        COMPREPLY=($(compgen -f -- "$current"))
    fi
}

complete -o filenames -o bashdefault -F _tesseragrapher tesseragrapher
