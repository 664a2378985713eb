# Sourced by the .server files: fills the fresh server as players' games would.
race=$(for i in $(seq 60); do printf '1.5,-0.25,270,12,'; done; printf '/')
race64=$(printf '%s' "$race" | base64 -w0)
# player NAME: a new account with that name; prints the account number.
player() {
  local account
  account=$(curl -s -d 'userid=0&game=User' "$SERVER/trivane/signup.php" | cut -d, -f1)
  curl -s -d "userid=$account&game=User&username=$1" "$SERVER/trivane/updatename.php" >/dev/null
  echo "$account"
}
# upload ACCOUNT TRACK LAPS KART TIME SIDE PAINT
upload() {
  curl -s -d "image_file=$race64&image_filename=data.txt&game=Race&userid=$1&track=$2&numlaps=$3&kart=$4&timer=$5&startside=$6&carcolor=$7" \
    "$SERVER/trivane/create.php" >/dev/null
}
