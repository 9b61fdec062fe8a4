# bash completion for tesseragrapher: its commands, and each command's options as its --help
# lists them (so that they never drift apart), then file names.

_tesseragrapher_options() {
    # Every --long-name the help names, and the -x letters that start its entries.
    local help
    help=$("$1" ${2:+"$2"} --help 2>/dev/null)
    {
        grep -o -- '--[a-zA-Z][-a-zA-Z]*' <<<"$help"
        sed -n 's/^ \{1,\}\(-[a-zA-Z]\),.*/\1/p' <<<"$help"
    } | sort -u
}

_tesseragrapher() {
    local current=${COMP_WORDS[COMP_CWORD]} program=${COMP_WORDS[0]} command=
    local i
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
    case ${COMP_WORDS[COMP_CWORD - 1]} in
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
