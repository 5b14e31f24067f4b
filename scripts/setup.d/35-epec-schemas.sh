# EPEC lots are checked against Esquemas/epec/, under every manual. The current package holds those schemas.
[[ -e $runtime/Esquemas/epec || -L $runtime/Esquemas/epec ]] || ln -s vm60/PLS/pl_010c "$runtime/Esquemas/epec"
