<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA>
<FIELDS>
<FIELD attrname="PNO" fieldtype="string" WIDTH="6"/>
<FIELD attrname="PDONG" fieldtype="string" WIDTH="30"/>
<FIELD attrname="PADDR" fieldtype="string" WIDTH="60"/>
<FIELD attrname="DDD" fieldtype="string" WIDTH="4"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
<ROW PNO="100011" PDONG="충무로1가" PADDR="서울 중구 충무로1가" DDD="02"/>
<ROW PNO="110050" PDONG="세종로" PADDR="서울 종로구 세종로" DDD="02"/>
<ROW PNO="110110" PDONG="서린동" PADDR="서울 종로구 서린동" DDD="02"/>
<ROW PNO="110745" PDONG="명륜3가" PADDR="서울 종로구 명륜3가 성균관대학교" DDD="02"/>
<ROW PNO="120749" PDONG="신촌동" PADDR="서울 서대문구 신촌동 연세대학교" DDD="02"/>
<ROW PNO="120750" PDONG="대현동" PADDR="서울 서대문구 대현동 이화여자대학교" DDD="02"/>
<ROW PNO="121742" PDONG="신수동" PADDR="서울 마포구 신수동 서강대학교" DDD="02"/>
<ROW PNO="130701" PDONG="회기동" PADDR="서울 동대문구 회기동 경희대학교" DDD="02"/>
<ROW PNO="133791" PDONG="행당동" PADDR="서울 성동구 행당동 한양대학교" DDD="02"/>
<ROW PNO="135080" PDONG="역삼동" PADDR="서울 강남구 역삼동" DDD="02"/>
<ROW PNO="135090" PDONG="삼성동" PADDR="서울 강남구 삼성동" DDD="02"/>
<ROW PNO="136701" PDONG="안암동5가" PADDR="서울 성북구 안암동5가 고려대학교" DDD="02"/>
<ROW PNO="137070" PDONG="서초동" PADDR="서울 서초구 서초동" DDD="02"/>
<ROW PNO="140742" PDONG="청파동2가" PADDR="서울 용산구 청파동2가 숙명여자대학교" DDD="02"/>
<ROW PNO="143701" PDONG="화양동" PADDR="서울 광진구 화양동 건국대학교" DDD="02"/>
<ROW PNO="150010" PDONG="여의도동" PADDR="서울 영등포구 여의도동" DDD="02"/>
<ROW PNO="151742" PDONG="신림동" PADDR="서울 관악구 신림동 서울대학교" DDD="02"/>
<ROW PNO="156756" PDONG="흑석동" PADDR="서울 동작구 흑석동 중앙대학교" DDD="02"/>
<ROW PNO="200701" PDONG="효자동" PADDR="강원 춘천시 효자동 강원대학교" DDD="033"/>
<ROW PNO="305701" PDONG="구성동" PADDR="대전 유성구 구성동 한국과학기술원" DDD="042"/>
<ROW PNO="305764" PDONG="궁동" PADDR="대전 유성구 궁동 충남대학교" DDD="042"/>
<ROW PNO="361763" PDONG="개신동" PADDR="충북 청주시 흥덕구 개신동 충북대학교" DDD="043"/>
<ROW PNO="402751" PDONG="용현동" PADDR="인천 남구 용현동 인하대학교" DDD="032"/>
<ROW PNO="440746" PDONG="천천동" PADDR="경기 수원시 장안구 천천동 성균관대학교" DDD="031"/>
<ROW PNO="443749" PDONG="원천동" PADDR="경기 수원시 영통구 원천동 아주대학교" DDD="031"/>
<ROW PNO="500757" PDONG="용봉동" PADDR="광주 북구 용봉동 전남대학교" DDD="062"/>
<ROW PNO="501759" PDONG="서석동" PADDR="광주 동구 서석동 조선대학교" DDD="062"/>
<ROW PNO="561756" PDONG="덕진동1가" PADDR="전북 전주시 덕진구 덕진동1가 전북대학교" DDD="063"/>
<ROW PNO="570749" PDONG="신용동" PADDR="전북 익산시 신용동 원광대학교" DDD="063"/>
<ROW PNO="604714" PDONG="하단동" PADDR="부산 사하구 하단동 동아대학교" DDD="051"/>
<ROW PNO="609735" PDONG="장전동" PADDR="부산 금정구 장전동 부산대학교" DDD="051"/>
<ROW PNO="660701" PDONG="가좌동" PADDR="경남 진주시 가좌동 경상대학교" DDD="055"/>
<ROW PNO="690756" PDONG="아라동" PADDR="제주 제주시 아라동 제주대학교" DDD="064"/>
<ROW PNO="702701" PDONG="산격동" PADDR="대구 북구 산격동 경북대학교" DDD="053"/>
<ROW PNO="712749" PDONG="대동" PADDR="경북 경산시 대동 영남대학교" DDD="053"/>
<ROW PNO="790784" PDONG="효자동" PADDR="경북 포항시 남구 효자동 포항공과대학교" DDD="054"/>
</ROWDATA>
</DATAPACKET>
